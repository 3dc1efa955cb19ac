/*
 * Follows the client library's reading of its option files to learn which server, port, user and
 * database a connect would use, and which file supplies the password. readOptionFiles() fills the
 * result with the settings' values, then passes the candidate files to a Reader that writes into
 * that same result, so a later line or file overrides an earlier one. Includes recurse through
 * readPlace() and readFile() with a growing depth. A file that cannot be parsed further is marked
 * with a line number, and the values taken before that point stay.
 */
#include "OptionFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cstdlib>
#include <optional>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

// The client library follows "!include" this deep, and no deeper.
constexpr unsigned int includeDepthLimit = 64;
// It reads a file in lines of at most this many bytes; a longer one goes on as the next.
constexpr qint64 lineBytes = 4096 - 2;

#ifdef Q_OS_WIN
// The order counts: where a folder has both, my.cnf is read second and its values win.
const QStringList fileNames = {QStringLiteral("my.ini"), QStringLiteral("my.cnf")};
#else
const QStringList fileNames = {QStringLiteral("my.cnf")};
#endif

// The cast is needed because std::isspace is undefined for negative values, which bytes above 127
// become where char is signed.
bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

QByteArray trimmedEnd(QByteArray text)
{
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// A value as the library takes it: blanks around it and one pair of quotes dropped, and the
// escapes \n \t \r \b \s \" \' \\ read (any other backslash kept as it is).
QByteArray unquoted(const QByteArray& raw)
{
    qsizetype begin = 0;
    qsizetype end = raw.size();
    while (begin < end && isBlank(raw[begin]))
        ++begin;
    while (end > begin && isBlank(raw[end - 1]))
        --end;
    // The two quotes need not match: 'abc" gives abc. A closing quote is dropped only where an
    // opening one was, so abc" keeps its quote.
    if (begin < end && (raw[begin] == '\'' || raw[begin] == '"')) {
        ++begin;
        if (end > begin && (raw[end - 1] == '\'' || raw[end - 1] == '"'))
            --end;
    }
    QByteArray value;
    for (qsizetype i = begin; i < end; ++i) {
        // A backslash in the last place has nothing to escape and is kept as it is.
        if (raw[i] != '\\' || i == end - 1) {
            value += raw[i];
            continue;
        }
        const char escaped = raw[++i];
        switch (escaped) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'r': value += '\r'; break;
        case 'b': value += '\b'; break;
        case 's': value += ' '; break;
        case '"':
        case '\'':
        case '\\': value += escaped; break;
        default: value += '\\'; value += escaped; break;
        }
    }
    return value;
}

// Parses files into the OptionFilesRead it was given, which must outlive it and have its groups
// filled in beforehand, since they decide which options are taken.
class Reader
{
public:
    explicit Reader(OptionFilesRead& read)
        : m_read(read)
    {}

    // The library's reading of one file, or of a folder's my.cnf when `folder` is set.
    void readPlace(const QString& folder, const QString& file, unsigned int depth)
    {
        // The first file has depth 0, so depths 0 to 63 are read. This is also what ends the
        // recursion when a file includes itself.
        if (depth >= includeDepthLimit)
            return;
        if (!file.isEmpty()) {
            readFile(file, depth);
            return;
        }
        for (const QString& name : fileNames) {
            const QString path = folder + QLatin1Char('/') + name;
            if (QFileInfo(path).isReadable())
                readFile(path, depth);
        }
    }

    void readFile(const QString& path, unsigned int depth)
    {
        QFile file(path);
        // A folder opens, and reads as nothing: it is no file read.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return;
        // An index is kept, not a reference: an include appends to the same list, which may move
        // its elements.
        const qsizetype index = m_read.files.size();
        m_read.files.append({path, 0});
        bool inGroupRead = false;
        bool inAnyGroup = false;
        bool escaped = false;
        int line = 0;
        while (!file.atEnd()) {
            const QByteArray raw = file.readLine(lineBytes + 1);
            // Counts the pieces read, so a line longer than lineBytes raises the number by more
            // than one.
            ++line;
            qsizetype start = 0;
            while (start < raw.size() && isBlank(raw[start]))
                ++start;
            const QByteArray text = raw.mid(start);
            // A line that opens with a quote is passed over.
            if (!escaped && (text.startsWith('"') || text.startsWith('\'')))
                continue;
            // Handled before the group checks, so an include is followed ahead of any group header
            // and inside groups that are not read.
            if (text.startsWith('!')) {
                const qsizetype space = text.indexOf(' ');
                if (space < 0)
                    continue;
                // In "!include /a.cnf" the space is at 8, so the 7 characters from 1 on give
                // "include".
                const QByteArray directive = text.mid(1, space - 1);
                const QString target = QString::fromLocal8Bit(trimmedEnd(text.mid(space + 1)));
                if (directive == "includedir")
                    readPlace(target, {}, depth + 1);
                else if (directive == "include")
                    readPlace({}, target, depth + 1);
                continue;
            }
            if (text.isEmpty() || text.startsWith('#') || text.startsWith(';'))
                continue;
            // After a line that opens with a backslash, the next one may open with a quote and
            // still be parsed. Blank lines, comments and directives in between leave the flag as
            // it was.
            escaped = text.startsWith('\\');
            if (text.startsWith('[')) {
                inAnyGroup = true;
                const qsizetype close = text.indexOf(']');
                // Only this file is given up; a file that included it goes on with its next line.
                if (close < 0) {
                    m_read.files[index].stoppedAtLine = line;
                    return;
                }
                // Blanks are dropped at the end only: "[client ]" names client, while "[ client]"
                // matches no group.
                const QString group = QString::fromUtf8(trimmedEnd(text.mid(1, close - 1)));
                inGroupRead = m_read.groups.contains(group);
                if (inGroupRead && !m_read.groupsFound.contains(group))
                    m_read.groupsFound << group;
                continue;
            }
            // The group state is local to each readFile() call, so an included file needs a header
            // of its own, whatever group its "!include" stands in.
            if (!inAnyGroup) {
                m_read.files[index].stoppedAtLine = line;
                return;
            }
            if (!inGroupRead)
                continue;
            // The first "=" divides the line, so "user=a=b" gives the value a=b. A "#" further
            // along the line is part of the value.
            const qsizetype equals = text.indexOf('=');
            if (equals < 0) {
                // An option without a value, taken with its line's end: only the file's last
                // line, without one, names an option at all.
                set(text, std::nullopt, path);
                continue;
            }
            set(trimmedEnd(text.left(equals)), unquoted(text.mid(equals + 1)), path);
        }
    }

private:
    // Keys must match exactly, case included; others are ignored. A key without a value resets
    // what was set before, the settings' own value too. For the port, atoi reads "33x" as 33 and
    // "abc" as 0, which connectPort() then replaces. The password's value is dropped here and only
    // its file is kept.
    void set(const QByteArray& key, const std::optional<QByteArray>& value, const QString& path)
    {
        const QString text = value ? QString::fromUtf8(*value) : QString();
        if (key == "host")
            m_read.host = text;
        else if (key == "port")
            m_read.port = value ? unsigned(std::atoi(value->constData())) : 0;
        else if (key == "user")
            m_read.user = text;
        else if (key == "database")
            m_read.database = text;
        else if (key == "password")
            m_read.passwordFile = value ? path : QString();
    }

    OptionFilesRead& m_read;
};

// Lists the folders in reading order, so a later one overrides those before it.
QStringList standardFolders()
{
    QStringList folders;
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH];
    // The call returns 0 on failure and the size needed when the buffer is too small; both are
    // left out.
    if (const UINT n = GetSystemWindowsDirectoryW(buffer, MAX_PATH); n > 0 && n < MAX_PATH)
        folders << QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(n)));
    if (const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH); n > 0 && n < MAX_PATH)
        folders << QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(n)));
    folders << QStringLiteral("C:") << QCoreApplication::applicationDirPath();
#else
    folders << QStringLiteral("/etc") << QStringLiteral("/etc/mysql");
#endif
    // MYSQL_HOME only where MARIADB_HOME is not set.
    QString home = qEnvironmentVariable("MARIADB_HOME");
    // A MARIADB_HOME that is set but empty still rules out MYSQL_HOME, and then no folder is
    // added.
    if (!qEnvironmentVariableIsSet("MARIADB_HOME"))
        home = qEnvironmentVariable("MYSQL_HOME");
    if (!home.isEmpty())
        folders << home;
    // The first occurrence stays: a home folder of /etc is read once, in the place of /etc, not
    // last.
    folders.removeDuplicates();
    return folders;
}

} // namespace

unsigned int OptionFilesRead::connectPort() const
{
    if (port != 0)
        return port;
    bool ok = false;
    // An unset variable or text that is not a number leaves `ok` false: "3307" gives 3307, "33a"
    // gives 3306.
    const unsigned int fromEnvironment = qEnvironmentVariable("MYSQL_TCP_PORT").toUInt(&ok);
    return ok ? fromEnvironment : 3306;
}

OptionFilesRead readOptionFiles(const ConnectionSettings& settings)
{
    OptionFilesRead read;
    read.groups = {QStringLiteral("client"), QStringLiteral("client-server"), QStringLiteral("client-mariadb"),
                   settings.optionGroup};
    // The settings go in before any file is read, so they hold only where no file says otherwise.
    read.host = settings.host;
    read.port = settings.port;
    read.user = settings.user;
    read.database = settings.database;
    Reader reader(read);
    // A file named in the settings replaces the whole standard list, the one in the home folder
    // included.
    if (!settings.optionFile.isEmpty()) {
        read.lookedFor << settings.optionFile;
        reader.readFile(settings.optionFile, 0);
        return read;
    }
    for (const QString& folder : standardFolders()) {
        for (const QString& name : fileNames) {
            const QString path = folder + QLatin1Char('/') + name;
            // Noted before the check, so that places without a readable file are listed too.
            read.lookedFor << path;
            if (QFileInfo(path).isReadable())
                reader.readFile(path, 0);
        }
    }
#ifndef Q_OS_WIN
    // Read last, so the user's own file overrides the standard folders.
    if (qEnvironmentVariableIsSet("HOME")) {
        const QString path = qEnvironmentVariable("HOME") + QStringLiteral("/.my.cnf");
        read.lookedFor << path;
        if (QFileInfo(path).isReadable())
            reader.readFile(path, 0);
    }
#endif
    return read;
}

bool readableByOthers(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    struct stat info;
    // stat() follows links, so the target's permissions count. A file that cannot be examined
    // gives false, which therefore does not prove that it is private.
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // Either bit is enough: mode 0640 gives true through the group's bit, 0600 gives false.
    return (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
#endif
}
