#pragma once

#include "ConnectionSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// The option files the client library reads as the board connects, read here the same way
// (the files, their order, the groups, the syntax, the keys and their aliases, a
// "connection=" string, and what it does with a line it cannot read), so that a failure can
// name what the board tried and where that came from. Only the server, port, user, database
// and password are taken; the password is kept as the file it came from, never as its value.
struct OptionFilesRead
{
    // Why the library stopped reading a file before its end.
    enum class Stop
    {
        None,
        // It begins with UTF-8's byte-order mark, which the library takes for an option
        // before any group.
        ByteOrderMark,
        // It begins with UTF-16's byte-order mark: saved as "Unicode".
        Utf16,
        // A group header without its "]".
        GroupHeaderOpen,
        // An option before any group.
        OptionBeforeGroup,
    };

    struct File
    {
        QString path;
        // The line at which the library stopped reading the file; 0 when it read it whole.
        int stoppedAtLine = 0;
        Stop stop = Stop::None;
    };

    // One server the library tries, in its order.
    struct Server
    {
        QString host;
        unsigned int port = 0;
    };

    // The places looked in, in order: the standard ones, or the one file of the settings.
    QStringList lookedFor;
    // The files read, each once, in the order first read, an included file where its
    // "!include" stands.
    QList<File> files;
    // The groups read: [client], [client-server], [client-mariadb] and the board's own.
    QStringList groups;
    // The groups of these that the files read have.
    QStringList groupsFound;

    // As the files leave them; empty where the library holds none (an empty value clears one).
    QString host;
    unsigned int port = 0; // as the files leave it; connectPort() is the one connected to
    QString user;
    QString database;
    // The file the board's password comes from; empty when no file gives one.
    QString passwordFile;
    // The protocol as the library reads it, a number ("tcp" and "socket" are 0 to it); the
    // board asks for TCP (1). Any other, with no host or "localhost", is the local socket.
    unsigned int protocol = 1;
    // The local socket's path as the files leave it; empty for the library's own.
    QString socket;

    // The port the library connects to: the files' or the settings' port, or its own default
    // where that is 0.
    unsigned int connectPort() const;
    // The servers the library tries, in order: the one host ("localhost" where none is
    // left), or each of a comma-separated list, with its own port or connectPort().
    QList<Server> servers() const;
    // The local socket the library connects through instead of TCP, as the protocol and the
    // host leave it; empty where it uses TCP.
    QString localSocket() const;
};

// Reads the option files for these settings: only settings.optionFile when it is set,
// else the standard files.
OptionFilesRead readOptionFiles(const ConnectionSettings& settings);

// True when accounts other than the file's owner may read it: on Linux its group's or
// everyone's read bit, on Windows an entry of its access list that lets Users,
// Authenticated Users or Everyone read it.
bool readableByOthers(const QString& path);
