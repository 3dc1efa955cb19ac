#pragma once

#include <QString>

// Where the board's order database is and how to reach it. The password is not
// here: the client library reads it, like any of these values, from the standard
// option files' [sartelo] and [client] groups, which override the defaults below.
struct ConnectionSettings
{
    QString host = QStringLiteral("127.0.0.1"); // always over TCP
    unsigned int port = 3306;
    QString database = QStringLiteral("tolmara");
    QString user = QStringLiteral("root");
    unsigned int connectTimeoutSeconds = 15;
    // A server that stops answering fails the refresh instead of hanging it.
    unsigned int readTimeoutSeconds = 10;
    unsigned int writeTimeoutSeconds = 10;
    QString characterSet = QStringLiteral("utf8mb4");
    QString optionGroup = QStringLiteral("sartelo");
    // Empty: the standard option files. Otherwise only this file is read.
    QString optionFile;
};
