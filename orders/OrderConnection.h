#pragma once

#include "ConnectionSettings.h"
#include "MysqlHandles.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QString>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DatabaseError;
class QObject;
struct AbandonedStatement;
struct ConnectAttempt;

// What a session of the board's saw of its server as it was set up. A connection id means
// something only on the server that gave it out, and a host list or a balancer may send the
// next connection elsewhere: the server and the account tell whether two sessions met the same.
struct ServerSession
{
    QByteArray server;       // "@@hostname:@@port (server_id @@server_id)"; empty where unread
    QByteArray account;      // CURRENT_USER(), as user@host
    QByteArray user;         // its user name, as the process list shows it
    bool limitHolds = false; // the statement time limit read back as set (or none was asked for)
};

// What open() throws when the settings' stop is asked for while it waits: the board is
// being ended, which is no failure of the connection.
class ConnectStopped : public std::exception
{
public:
    const char* what() const noexcept override { return "the connect was given up: the board is ending"; }
};

// The board's one connection to the order database (`UniConnection1`).
class OrderConnection
{
public:
    explicit OrderConnection(ConnectionSettings settings = {});

    OrderConnection(const OrderConnection&) = delete;
    OrderConnection& operator=(const OrderConnection&) = delete;

    ~OrderConnection();

    // Connects anew from the settings and the option files; throws DatabaseError. Gives up
    // after the settings' answer deadline, even while the host name is still being looked up.
    // It is the connect of openAsync(), waited for with the thread blocked. Throws
    // ConnectStopped, at once, when the settings' stop is asked for meanwhile.
    void open();
    // The same without blocking: `done` runs from the event loop (of `context`'s thread, and
    // not once `context` is gone) with the error, if any, never inside openAsync(), even for
    // a connect that could not start. The event loop goes on meanwhile, whatever the name
    // server does.
    void openAsync(QObject* context, std::function<void(const std::optional<DatabaseError>&)> done);
    // Closes the connection, and forgets a connect under way; harmless when already closed.
    void close();
    // Closes the connection in the middle of a statement, and ends that statement on the
    // server too: a statement goes on running there after its connection has gone. A short
    // second connection, on a thread of its own, sends KILL QUERY for the connection's id
    // and waits until the statement has ended; the next connect starts only after that (or
    // after the time-outs of that connection), so that the board never has two statements
    // running. Where the server cannot be reached, the session's statement time limit,
    // set at connect, ends the statement there.
    //
    // The second connection ends nothing unless it reached the same server as the board's
    // session, under the same account, and the process list shows that session still running
    // the board's `statement`. Where the session had no statement time limit and its statement
    // could not be seen to end, a later connect to that same server fails with an error as
    // long as the statement still runs there (after a short wait on the connect's thread).
    void abandonStatement(const QByteArray& statement);
    bool isOpen() const { return m_mysql != nullptr; }
    // True while an openAsync() is waiting for its connect.
    bool isConnecting() const { return m_attempt != nullptr; }

    // The open connection's handle; null when closed.
    MYSQL* handle() const { return m_mysql.get(); }
    // The server's id of the open connection's session, which abandonStatement() names; 0 when closed.
    unsigned long sessionId() const { return m_threadId; }
    const ConnectionSettings& settings() const { return m_settings; }
    // What the open connection saw of its server at its set-up.
    const ServerSession& session() const { return m_session; }
    // For a connection whose server did not take the statement time limit, a warning to tell
    // once: the text the first time after the connect, empty ever after and for any other.
    QString takeLimitWarning() { return std::exchange(m_limitWarning, QString()); }

private:
    static MysqlHandle newHandle(const ConnectionSettings& settings);
    // Starts the connect of a new handle on a thread of its own, `finished` once it has ended.
    std::shared_ptr<ConnectAttempt> startAttempt(QFuture<void>& finished) const;
    // Forgets the connection and starts a connect in its place; throws DatabaseError.
    void begin(QFuture<void>& finished);
    // The connect that has ended: the connection, or why there is none.
    std::optional<DatabaseError> takeAttempt();
    // Keeps a statement just given up on for the next connects to wait on, where that is needed.
    void rememberUnresolved(const std::shared_ptr<AbandonedStatement>& abandoned);

    ConnectionSettings m_settings;
    MysqlHandle m_mysql;
    unsigned long m_threadId = 0; // the server's id of the open connection
    ServerSession m_session;
    QString m_limitWarning;
    // The statements given up on, on sessions without a time limit, not yet seen to end.
    std::vector<std::shared_ptr<AbandonedStatement>> m_unresolved;
    std::shared_ptr<ConnectAttempt> m_attempt;
    // Ready once the statement last abandoned has ended on the server, or been given up on.
    std::shared_future<void> m_statementEnded;
    std::unique_ptr<QFutureWatcher<void>> m_watcher;
};
