/*
 * Turns a server's version string into the SQL that sets or reads back a time limit on statements,
 * and judges the value read back. The three public functions all choose through limitKind(), so
 * for one version string they agree on the variable and its unit. Nothing is sent or remembered
 * here: the caller runs the text and passes the answer on.
 */
#include "StatementLimit.h"

#include <array>

namespace {

using Version = std::array<int, 3>;

// The leading "major.minor.patch" of `text`; missing parts read as 0, and no digits at all as nothing.
bool parseVersion(const QByteArray& text, Version& version)
{
    version = {0, 0, 0};
    qsizetype at = 0;
    for (int part = 0; part < 3; ++part) {
        const qsizetype begin = at;
        int value = 0;
        // The bound is tested before each digit, so value ends at 999999 at most and cannot
        // overflow an int.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000)
            value = value * 10 + (text[at++] - '0');
        // "10." gives {10, 0, 0} and true, while "abc" fails on the first part.
        if (at == begin)
            return part > 0;
        version[part] = value;
        if (at >= text.size() || text[at] != '.')
            return true;
        ++at;
    }
    return true;
}

enum class LimitKind
{
    None,
    MariaDB, // max_statement_time, in seconds
    MySQL,   // max_execution_time, in milliseconds
};

LimitKind limitKind(const QByteArray& serverVersion)
{
    Version version;
    if (serverVersion.contains("MariaDB")) {
        // MariaDB 10 before 11 may greet as "5.5.5-10.x.y-MariaDB", for old replicas' sake.
        const QByteArray text = serverVersion.startsWith("5.5.5-") ? serverVersion.mid(6) : serverVersion;
        // Arrays compare part by part from the left, so 10.2.0 passes 10.1.1. With its prefix left
        // on, "5.5.5-10.6.12-MariaDB" would read as 5.5.5 and get no limit.
        return parseVersion(text, version) && version >= Version{10, 1, 1} ? LimitKind::MariaDB : LimitKind::None;
    }
    return parseVersion(serverVersion, version) && version >= Version{5, 7, 8} ? LimitKind::MySQL : LimitKind::None;
}

} // namespace

QByteArray statementLimitCommand(const QByteArray& serverVersion, unsigned int seconds)
{
    if (seconds == 0)
        return {};
    switch (limitKind(serverVersion)) {
    case LimitKind::MariaDB:
        return "SET SESSION max_statement_time = " + QByteArray::number(seconds);
    case LimitKind::MySQL:
        // Widened before the multiplication: in 32 bits the product would wrap from 4294968
        // seconds on.
        return "SET SESSION max_execution_time = " + QByteArray::number(qulonglong(seconds) * 1000);
    case LimitKind::None:
        break;
    }
    return {};
}

QByteArray statementLimitQuery(const QByteArray& serverVersion)
{
    switch (limitKind(serverVersion)) {
    case LimitKind::MariaDB:
        return "SELECT @@SESSION.max_statement_time";
    case LimitKind::MySQL:
        return "SELECT @@SESSION.max_execution_time";
    case LimitKind::None:
        break;
    }
    return {};
}

bool statementLimitHolds(const QByteArray& serverVersion, unsigned int seconds, const QByteArray& value)
{
    bool ok = false;
    switch (limitKind(serverVersion)) {
    case LimitKind::MariaDB: {
        // A double, shown as "10.000000".
        const double read = value.toDouble(&ok);
        // Whole seconds of this size are exact in a double, so == is enough here.
        return ok && seconds > 0 && read == double(seconds);
    }
    case LimitKind::MySQL: {
        const qulonglong read = value.toULongLong(&ok);
        return ok && seconds > 0 && read == qulonglong(seconds) * 1000;
    }
    case LimitKind::None:
        break;
    }
    return false;
}
