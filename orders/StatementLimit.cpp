/*
 * Turns a server's version string into the session command that limits statement time. "MariaDB"
 * in the string decides which setting applies; the leading numbers must then reach the first
 * version that has it.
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
        // The bound keeps value within int: 99999 may take one more digit, giving 999999.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000)
            value = value * 10 + (text[at++] - '0');
        if (at == begin)
            return part > 0;
        version[part] = value;
        if (at >= text.size() || text[at] != '.')
            return true;
        ++at;
    }
    return true;
}

} // namespace

QByteArray statementLimitCommand(const QByteArray& serverVersion, unsigned int seconds)
{
    if (seconds == 0)
        return {};
    Version version;
    if (serverVersion.contains("MariaDB")) {
        // MariaDB 10 before 11 may greet as "5.5.5-10.x.y-MariaDB", for old replicas' sake.
        const QByteArray text = serverVersion.startsWith("5.5.5-") ? serverVersion.mid(6) : serverVersion;
        // Arrays compare part by part: 10.0.38 is below 10.1.1, and 11.0.0 above it.
        if (parseVersion(text, version) && version >= Version{10, 1, 1})
            return "SET SESSION max_statement_time = " + QByteArray::number(seconds);
        return {};
    }
    // Seconds are widened before the multiplication, so large limits don't wrap in unsigned int.
    if (parseVersion(serverVersion, version) && version >= Version{5, 7, 8})
        return "SET SESSION max_execution_time = " + QByteArray::number(qulonglong(seconds) * 1000);
    return {};
}
