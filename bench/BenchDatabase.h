#pragma once

#include "ConnectionSettings.h"
#include "MysqlHandles.h"

#include <QByteArray>
#include <QString>

// The private server a benchmark runs against. bench/with-server.sh starts one and
// points MARIADB_HOME at it, the way scripts/test.sh does for the tests; the benchmark
// then builds its own yard in it as root.
class BenchDatabase
{
public:
    // Connects as root over TCP, the board's way, to no database in particular; exits with
    // a message when no server is set up.
    BenchDatabase();

    static bool available();
    // The board's own settings, pointed at the server by its option file.
    static ConnectionSettings boardSettings(const QString& database = QStringLiteral("tolmara"));

    void exec(const QByteArray& sql);
    void exec(const QString& sql) { exec(sql.toUtf8()); }
    // The first column of the first row, as text ("" for no row or NULL).
    QString scalar(const QString& sql);
    MYSQL* handle() const { return m_mysql.get(); }

    // Drops and creates `name` with the board's three tables, and makes it the current one.
    void createOrderDatabase(const QString& name);
    // Replaces the yard with `openOrders` orders the board shows, after `invoicedOrders`
    // that it must not (already invoiced) and `neverInvoiced` it must not either although
    // they have no invoice date: budgets that were never taken up and cancelled orders.
    // With customers and currencies for them. Numbers and contents depend on nothing but
    // the counts.
    void fillYard(int openOrders, int invoicedOrders = 0, int neverInvoiced = 0);

private:
    MysqlHandle m_mysql;
};

// A plain, blocking connection with the board's settings and character set: the
// baseline the board's own query is measured against.
MysqlHandle bareConnection(const QString& database = QStringLiteral("tolmara"));
// Sends the statement, stores the whole result and frees it, as a bare client would.
// Returns the number of rows; exits with the server's message on an error.
qulonglong runBareQuery(MYSQL* mysql, const QByteArray& statement);
