#pragma once

#include "MysqlHandles.h"

#include <QByteArray>
#include <QString>
#include <mysql.h>

// A plain, blocking connection with the board's settings and character set: the
// baseline the board's own query is measured against.
MysqlHandle bareConnection(const QString& database = QStringLiteral("tolmara"));
// Sends the statement, stores the whole result and frees it, as a bare client would.
// Returns the number of rows; exits with the server's message on an error.
qulonglong runBareQuery(MYSQL* mysql, const QByteArray& statement);
