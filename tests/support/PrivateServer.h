#pragma once

#include "ConnectionSettings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A MariaDB server of a test's own, for settings the shared test server must not have
// (TLS, a network namespace): scripts/db-server.sh starts it in a folder of its own on a
// free port of 127.0.0.1, with the extra server options given, and it is stopped and its
// folder removed with this object, pass or fail (and if the test's process ends abruptly).
class PrivateServer
{
public:
    PrivateServer();
    ~PrivateServer();

    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Starts the server with these extra server options; `launcher` runs db-server.sh (for
    // example {"ip", "netns", "exec", NAME}), or nothing. False if it did not come up.
    bool start(const QStringList& serverOptions, const QStringList& launcher = {});
    bool isRunning() const { return !m_port.isEmpty(); }
    QString port() const { return m_port; }
    QString password() const { return m_password; }
    // A folder of the test's own beside the server's, removed with it.
    QString folder() const { return m_folder.path(); }
    // Runs one of db-server.sh's commands on the server: "kill" (SIGKILL), "halt" (a clean
    // shutdown) or "restart" (on the same port and data). False if it failed.
    bool command(const QString& name) const;
    // Runs SQL as root over the server's private socket; false on any error.
    bool sql(const QString& statements) const;
    // The same, with the rows' values (tab-separated) as its answer; empty on an error.
    QString query(const QString& statements) const;
    // Kills the server (SIGKILL), as a crash would; its folder stays.
    bool kill() const;
    // Ends the sessions that use database tolmara (the board's).
    bool killBoardSessions() const;
    // Creates database `tolmara` with the board's three tables and a customer and currency 1.
    bool createOrderDatabase() const;
    // Writes an option file `name` in folder(): a [client] group with the port and the
    // password, then `more` (other groups and keys) as it is. Returns its path.
    QString writeOptionFile(const QString& name, const QString& more = {}) const;
    // The board's settings with only that option file read.
    static ConnectionSettings boardSettings(const QString& optionFile);

private:
    bool script(const QStringList& arguments) const;
    bool run(const QString& statements, QString& answer) const;

    QTemporaryDir m_folder;
    QString m_serverDir;
    QString m_password;
    QString m_port;
};
