#pragma once

#include "OrderConnection.h"

#include <QString>
#include <QStringList>
#include <optional>

// The private test server that scripts/test.sh starts: the client library finds it
// through the option file in MARIADB_HOME. Tests use it as root to build fixtures.
class TestDatabase
{
public:
    TestDatabase();

    // True when a test server was started for this run.
    static bool available();
    // Runs each statement; fails the test (throws) on the first error.
    void exec(const QString& sql);
    void execAll(const QStringList& statements);
    // The first column of the first row of a query, as text.
    QString scalar(const QString& sql);
    // Kills every session the server lists that matches `condition` (a WHERE clause over
    // information_schema.processlist), but this fixture's own. Returns how many it killed.
    int killSessions(const QString& condition);
    // Drops and creates database `name` with the board's three tables.
    void createOrderDatabase(const QString& name = QStringLiteral("tolmara"));
    // Drops and creates database `to` with a copy of the three tables of `from`, their rows
    // and, when given, one more index on pedido ("INDEX name (columns)"); then analyzes them.
    void copyOrderDatabase(const QString& from, const QString& to, const QString& extraIndex = {});
    // Empties the three tables of the current order database.
    void clearOrders(const QString& name = QStringLiteral("tolmara"));
    // The option file that points the client library at the test server.
    static QString optionFile();
    // The test server's password and port, as its option file gives them.
    static QString password();
    static QString port();
    // Runs one of the test server's scripts (db-server.sh kill|halt|restart) on it.
    static bool serverCommand(const QString& command);
    // Sends a signal (STOP, CONT) to the test server's process.
    static bool signalServer(const QString& signal);
    // The settings the board would use, pointed at the test server by its option file.
    static ConnectionSettings boardSettings();
    static ConnectionSettings boardSettings(const QString& database);
    // Settings that reach no server: an option file of their own, written into `folder`,
    // sends the client library to port 1 of this machine. None where the file could not be
    // written.
    static std::optional<ConnectionSettings> unreachableSettings(const QString& folder);
    // Replaces the yard of the current order database with `openOrders` orders the board
    // shows, after `invoicedOrders` that it must not (already invoiced) and `neverInvoiced`
    // it must not either although they have no invoice date: budgets that were never taken
    // up and cancelled orders. With customers and currencies for them. Numbers and contents
    // depend on nothing but the counts.
    void fillYard(int openOrders, int invoicedOrders = 0, int neverInvoiced = 0);

private:
    void setUpSession();
    bool reconnect();

    OrderConnection m_admin;
    QString m_database;
};

// The statements of an SQL file, split at the semicolons that end a line.
QStringList sqlStatements(const QString& path);
