#pragma once

#include <QByteArray>

// The command that limits how long each statement of the session may run on the server to
// `seconds`, for a server whose version string (mysql_get_server_info()) is `serverVersion`:
// MariaDB from 10.1.1 counts max_statement_time in seconds, MySQL from 5.7.8 counts
// max_execution_time in milliseconds (for SELECT, the one statement the board sends).
// Empty for any other server, or for 0 seconds: such a session has no limit.
QByteArray statementLimitCommand(const QByteArray& serverVersion, unsigned int seconds);
// The query that reads that limit back from the session, for the same server; empty where
// the server has no such limit.
QByteArray statementLimitQuery(const QByteArray& serverVersion);
// Whether `value`, the answer of statementLimitQuery() on that server, is a limit of `seconds`.
bool statementLimitHolds(const QByteArray& serverVersion, unsigned int seconds, const QByteArray& value);
