#pragma once

#include "ConnectionSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// The option files the client library reads as the board connects, read here the same way
// (the files, their order, the groups, the syntax and what it does with a line it cannot
// read), so that a failure can name what the board tried and where that came from. Only
// the server, port, user, database and password are taken; the password is kept as the
// file it came from, never as its value.
struct OptionFilesRead
{
    struct File
    {
        QString path;
        // The line at which the library stopped reading the file (a group header without its
        // "]", an option before any group); 0 when it read the whole file.
        int stoppedAtLine = 0;
    };

    // The places looked in, in order: the standard ones, or the one file of the settings.
    QStringList lookedFor;
    // The files read, in the order read, each included file where its "!include" stands.
    QList<File> files;
    // The groups read: [client], [client-server], [client-mariadb] and the board's own.
    QStringList groups;
    // The groups of these that the files read have.
    QStringList groupsFound;

    QString host;
    unsigned int port = 0; // as the files leave it; connectPort() is the one connected to
    QString user;
    QString database;
    // The file the board's password comes from; empty when no file gives one.
    QString passwordFile;

    // The port the library connects to: the files' or the settings' port, or its own default
    // where that is 0.
    unsigned int connectPort() const;
};

// Reads the option files for these settings: only settings.optionFile when it is set,
// else the standard files.
OptionFilesRead readOptionFiles(const ConnectionSettings& settings);

// True when the file's permissions let accounts other than its owner read it (its group's
// or everyone's read bit). Always false on Windows, whose files have no such bits.
bool readableByOthers(const QString& path);
