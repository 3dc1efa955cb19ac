#include "OptionFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mysql.h>
#include <optional>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <string>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>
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
    if (begin < end && (raw[begin] == '\'' || raw[begin] == '"')) {
        ++begin;
        if (end > begin && (raw[end - 1] == '\'' || raw[end - 1] == '"'))
            --end;
    }
    QByteArray value;
    for (qsizetype i = begin; i < end; ++i) {
        if (raw[i] != '\\' || i == end - 1) {
            value += raw[i];
            continue;
        }
        const char escaped = raw[++i];
        switch (escaped) {
        case 'n':
            value += '\n';
            break;
        case 't':
            value += '\t';
            break;
        case 'r':
            value += '\r';
            break;
        case 'b':
            value += '\b';
            break;
        case 's':
            value += ' ';
            break;
        case '"':
        case '\'':
        case '\\':
            value += escaped;
            break;
        default:
            value += '\\';
            value += escaped;
            break;
        }
    }
    return value;
}

QStringList standardFolders()
{
    QStringList folders;
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH];
    if (const UINT n = GetSystemWindowsDirectoryW(buffer, MAX_PATH); n > 0 && n < MAX_PATH)
        folders << QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(n)));
    if (const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH); n > 0 && n < MAX_PATH)
        folders << QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(n)));
    folders << QStringLiteral("C:") << QCoreApplication::applicationDirPath();
#else
    folders << QStringLiteral("/etc") << QStringLiteral("/etc/mysql");
#endif
    // MYSQL_HOME only where MARIADB_HOME is not set. Set but empty, it is a folder all the
    // same: the library then reads "/my.cnf".
    if (qEnvironmentVariableIsSet("MARIADB_HOME"))
        folders << qEnvironmentVariable("MARIADB_HOME");
    else if (qEnvironmentVariableIsSet("MYSQL_HOME"))
        folders << qEnvironmentVariable("MYSQL_HOME");
    folders.removeDuplicates();
    return folders;
}

// The library's port where neither the settings nor the files give one.
unsigned int libraryDefaultPort()
{
    bool ok = false;
    const unsigned int fromEnvironment = qEnvironmentVariable("MYSQL_TCP_PORT").toUInt(&ok);
    return ok ? fromEnvironment : 3306;
}

// Why the library gave up on a file at this line.
OptionFilesRead::Stop stopAt(int line, const QByteArray& raw)
{
    if (line == 1 && raw.startsWith("\xEF\xBB\xBF"))
        return OptionFilesRead::Stop::ByteOrderMark;
    if (line == 1 && (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")))
        return OptionFilesRead::Stop::Utf16;
    return raw.trimmed().startsWith('[') ? OptionFilesRead::Stop::GroupHeaderOpen
                                         : OptionFilesRead::Stop::OptionBeforeGroup;
}

class Reader
{
public:
    explicit Reader(OptionFilesRead& read)
        : m_read(read)
    {}

    // The standard places, each one's files in the library's order; with `lookedFor`, the
    // places looked in are recorded there.
    void readStandardPlaces(unsigned int depth, QStringList* lookedFor)
    {
        for (const QString& folder : standardFolders()) {
            for (const QString& name : fileNames) {
                const QString path = folder + QLatin1Char('/') + name;
                if (lookedFor)
                    *lookedFor << path;
                if (QFileInfo(path).isReadable())
                    readFile(path, depth);
            }
        }
#ifndef Q_OS_WIN
        if (qEnvironmentVariableIsSet("HOME")) {
            const QString path = qEnvironmentVariable("HOME") + QStringLiteral("/.my.cnf");
            if (lookedFor)
                *lookedFor << path;
            if (QFileInfo(path).isReadable())
                readFile(path, depth);
        }
#endif
    }

    // The library's reading of one file, or of a folder's my.cnf when `folder` is set, or,
    // when neither names anything, of the standard places again.
    void readPlace(const QString& folder, const QString& file, unsigned int depth)
    {
        if (depth >= includeDepthLimit)
            return;
        if (!file.isEmpty()) {
            readFile(file, depth);
            return;
        }
        if (folder.isEmpty()) {
            readStandardPlaces(depth, nullptr);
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
        // A file included again (an "!include" loop) is read again, and listed once.
        qsizetype index = 0;
        while (index < m_read.files.size() && m_read.files[index].path != path)
            ++index;
        if (index == m_read.files.size())
            m_read.files.append({path, 0, OptionFilesRead::Stop::None});
        bool inGroupRead = false;
        bool inAnyGroup = false;
        bool escaped = false;
        int line = 0;
        while (!file.atEnd()) {
            const QByteArray raw = file.readLine(lineBytes + 1);
            ++line;
            qsizetype start = 0;
            while (start < raw.size() && isBlank(raw[start]))
                ++start;
            const QByteArray text = raw.mid(start);
            // A line that opens with a quote is passed over.
            if (!escaped && (text.startsWith('"') || text.startsWith('\'')))
                continue;
            if (text.startsWith('!')) {
                const qsizetype space = text.indexOf(' ');
                if (space < 0)
                    continue;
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
            escaped = text.startsWith('\\');
            if (text.startsWith('[')) {
                inAnyGroup = true;
                const qsizetype close = text.indexOf(']');
                if (close < 0) {
                    m_read.files[index].stoppedAtLine = line;
                    m_read.files[index].stop = stopAt(line, raw);
                    return;
                }
                const QString group = QString::fromUtf8(trimmedEnd(text.mid(1, close - 1)));
                inGroupRead = m_read.groups.contains(group);
                if (inGroupRead && !m_read.groupsFound.contains(group))
                    m_read.groupsFound << group;
                continue;
            }
            if (!inAnyGroup) {
                m_read.files[index].stoppedAtLine = line;
                m_read.files[index].stop = stopAt(line, raw);
                return;
            }
            if (!inGroupRead)
                continue;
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
    // One option as the library sets it: its keys and their aliases, "_" read as "-"; an
    // empty value, or none, clears a text option and makes a number 0.
    void set(QByteArray key, const std::optional<QByteArray>& value, const QString& path)
    {
        key.replace('_', '-');
        const bool given = value && !value->isEmpty();
        const QString text = given ? QString::fromUtf8(*value) : QString();
        if (key == "host" || key == "servername")
            m_read.host = text;
        else if (key == "port")
            m_read.port = value ? unsigned(std::atoi(value->constData())) : 0;
        else if (key == "user")
            m_read.user = text;
        else if (key == "database" || key == "db")
            m_read.database = text;
        else if (key == "password" || key == "passwd")
            m_read.passwordFile = given ? path : QString();
        else if (key == "protocol")
            m_read.protocol = value ? unsigned(std::atoi(value->constData())) : 0;
        else if (key == "socket")
            m_read.socket = text;
        else if (key == "connection" && value)
            setConnectionString(*value, path);
    }

    // A "connection=" value as the library reads it: key=value pairs split by ";", blanks
    // outside braces passed over (but kept inside a key or value), a value in braces taken
    // as it is, with "}}" for "}". It stops at a pair without a key, keeping what came before.
    // Done on the library's own terms, in place on one NUL-ended buffer, quirks included.
    void setConnectionString(const QByteArray& string, const QString& path)
    {
        QByteArray buffer = string;
        buffer.append('\0');
        char* const s = buffer.data();
        qsizetype pos = 0;
        qsizetype end = string.size();
        // Where the pair's key and value begin in the buffer; -1 for none yet.
        constexpr qsizetype none = -1;
        qsizetype key = none;
        qsizetype value = none;
        bool inBraces = false;
        const auto setPair = [&] {
            if (key != none && qstricmp(s + key, "connection") != 0)
                set(QByteArray(s + key),
                    value != none ? std::optional<QByteArray>(QByteArray(s + value)) : std::nullopt, path);
        };
        while (pos <= end) {
            if (isBlank(s[pos]) && !inBraces) {
                ++pos;
                continue;
            }
            switch (s[pos]) {
            case '{':
                if (key == none)
                    return;
                if (!inBraces) {
                    inBraces = true;
                    if (pos < end) {
                        value = ++pos;
                        continue;
                    }
                }
                break;
            case '}':
                if (inBraces) {
                    if (key == none)
                        return;
                    if (pos < end && s[pos + 1] == '}') {
                        std::memmove(s + pos, s + pos + 1, size_t(end - pos - 1));
                        --end;
                        pos += 2;
                        continue;
                    }
                    inBraces = false;
                    s[pos++] = '\0';
                    continue;
                }
                break;
            case '=':
                if (inBraces) {
                    ++pos;
                    continue;
                }
                if (key == none)
                    return;
                s[pos++] = '\0';
                if (pos <= end)
                    value = pos;
                continue;
            case ';':
                if (inBraces) {
                    ++pos;
                    continue;
                }
                if (key == none)
                    return;
                s[pos++] = '\0';
                setPair();
                key = none;
                value = none;
                continue;
            }
            if (key == none && s[pos] != '\0')
                key = pos;
            ++pos;
        }
        setPair();
    }

    OptionFilesRead& m_read;
};

} // namespace

unsigned int OptionFilesRead::connectPort() const
{
    return port != 0 ? port : libraryDefaultPort();
}

QString OptionFilesRead::localSocket() const
{
#ifdef Q_OS_WIN
    return {};
#else
    // The library takes the local socket for no host or "localhost" unless told TCP: its own
    // path where the files name none, or the environment's MYSQL_UNIX_PORT.
    if (protocol == MYSQL_PROTOCOL_TCP || (!host.isEmpty() && host != QLatin1String("localhost")))
        return {};
    if (!socket.isEmpty())
        return socket;
    const QString fromEnvironment = qEnvironmentVariable("MYSQL_UNIX_PORT");
    return fromEnvironment.isEmpty() ? QStringLiteral(MARIADB_UNIX_ADDR) : fromEnvironment;
#endif
}

QList<OptionFilesRead::Server> OptionFilesRead::servers() const
{
    if (!host.contains(QLatin1Char(',')))
        return {{host.isEmpty() ? QStringLiteral("localhost") : host, connectPort()}};
    // A list: each entry "host", "host:port" or "[address]:port"; an entry without a port of
    // its own takes the port the library holds, and a port of 0 the library's default.
    QList<Server> list;
    for (QString entry : host.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        Server server;
        const qsizetype close = entry.indexOf(QLatin1Char(']'));
        if (close >= 0) {
            server.host = entry.mid(1, close - 1);
            entry = entry.mid(close + 1);
        }
        server.port = port;
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            server.port = unsigned(std::atoi(entry.mid(colon + 1).toUtf8().constData()));
        if (close < 0)
            server.host = colon >= 0 ? entry.left(colon) : entry;
        if (server.port == 0)
            server.port = libraryDefaultPort();
        list << server;
    }
    return list;
}

OptionFilesRead readOptionFiles(const ConnectionSettings& settings)
{
    OptionFilesRead read;
    read.groups = {QStringLiteral("client"), QStringLiteral("client-server"), QStringLiteral("client-mariadb"),
                   settings.optionGroup};
    read.host = settings.host;
    read.port = settings.port;
    read.user = settings.user;
    read.database = settings.database;
    Reader reader(read);
    if (!settings.optionFile.isEmpty()) {
        read.lookedFor << settings.optionFile;
        reader.readFile(settings.optionFile, 0);
        return read;
    }
    reader.readStandardPlaces(0, &read.lookedFor);
    return read;
}

#ifdef Q_OS_WIN
namespace {

// Whether the access list lets this well-known group read the file: an entry that allows
// it reading (the file's data, or all of read, or everything), not one only inherited by
// files below a folder.
bool groupMayRead(PACL dacl, WELL_KNOWN_SID_TYPE group)
{
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(sid);
    if (!CreateWellKnownSid(group, nullptr, sid, &size))
        return false;
    ACL_SIZE_INFORMATION info{};
    if (!GetAclInformation(dacl, &info, sizeof(info), AclSizeInformation))
        return false;
    for (DWORD i = 0; i < info.AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        const ACCESS_MASK read = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
        if ((allowed->Mask & read) != 0 && EqualSid(const_cast<DWORD*>(&allowed->SidStart), sid))
            return true;
    }
    return false;
}

} // namespace
#endif

bool readableByOthers(const QString& path)
{
#ifdef Q_OS_WIN
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return false;
    // No access list at all lets everyone do everything.
    const bool others = dacl == nullptr || groupMayRead(dacl, WinBuiltinUsersSid) ||
                        groupMayRead(dacl, WinAuthenticatedUserSid) || groupMayRead(dacl, WinWorldSid);
    LocalFree(descriptor);
    return others;
#else
    struct stat info;
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
#endif
}
