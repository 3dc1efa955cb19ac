#pragma once

#include <QString>
#include <stop_token>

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
    // The read time-out starts again with every byte, so a server that trickles its answer
    // would never time out: a whole refresh, and the connect at start-up, that has not
    // ended after this long is given up. 0 waits for ever.
    unsigned int answerDeadlineSeconds = 10;
    // A connect that has not ended after this long is not waited for any more: a fresh one
    // starts, the one before is dropped. Waiting on it would mean waiting on back-offs that
    // a link coming back does not shorten: TCP sends a lost SYN again after intervals that
    // double up to 8 s and more, and the resolver asks a silent name server again only
    // after its own 5 s time-out. As long as one tick of the board's refresh (BoardRefresh).
    // 0 waits on the one attempt.
    unsigned int connectRetrySeconds = 5;
    QString characterSet = QStringLiteral("utf8mb4");
    QString optionGroup = QStringLiteral("sartelo");
    // Empty: the standard option files. Otherwise only this file is read.
    QString optionFile;
    // The board is being ended (a signal, a log-off): the start-up connect, which the thread
    // waits for, is given up at once when this is asked.
    std::stop_token stop;
};
