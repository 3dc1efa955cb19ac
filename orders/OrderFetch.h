#pragma once

#include "MysqlHandles.h"
#include "NonBlockingCall.h"
#include "OrderQuery.h"
#include "OrderSource.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

class OrderConnection;

// One fetch of the open orders from the database at a time, on the board's connection: it
// connects where the connection is not open, sends the statement, stores the answer and
// ends with the rows or a DatabaseError. It never blocks the thread but in open().
//
// The whole fetch, connect and retries included, has the settings' answer deadline; past
// it the fetch is given up with its connection and fails with DatabaseError::noAnswer. A
// connect that has not ended after the settings' connectRetrySeconds is replaced by a fresh
// one. A kept connection that the server dropped since the last fetch is opened anew and
// the statement sent once more before anything fails. A statement given up on is ended on
// the server as well, before the next one is sent (OrderConnection::abandonStatement()).
class OrderFetch : public OrderSource
{
    Q_OBJECT
    // Its test drives a move that canMove() does not allow, which no path of its own takes.
    friend class TestOrderFetch;

public:
    // The phases of a fetch. Their moves are those canMove() allows, and nothing else.
    enum class Phase
    {
        Idle,       // not started yet
        Connecting, // opening the connection, within the deadline
        Unreached,  // still opening it past the deadline, which was told (connectPastDeadline)
        Sending,    // the statement is sent and its answer awaited
        Storing,    // the answer's rows are coming in
        Done,       // ended with the rows or an error
    };
    Q_ENUM(Phase)

    explicit OrderFetch(OrderConnection& connection, QObject* parent = nullptr);
    ~OrderFetch() override;

    // With this on, a fetch still connecting at its deadline does not fail: unreached()
    // comes with DatabaseError::noAnswer and the connect goes on, a fresh attempt every
    // retry interval, and once connected the statement has a whole deadline of its own.
    // Nothing of the statement is under way on the server then, so nothing is left half done.
    void setConnectPastDeadline(bool on) { m_connectPastDeadline = on; }

    void start() override;
    bool isBusy() const override { return m_phase != Phase::Idle && m_phase != Phase::Done; }
    void release() override { m_query.close(); }

    // start() waited for in an event loop of its own: the rows, or throws DatabaseError.
    OrderQuery& open();

    Phase phase() const { return m_phase; }
    // The rows of the last fetch that succeeded, until release() or the next start().
    OrderQuery& result() { return m_query; }
    // The statement as it goes to the server: its lines joined by CR LF.
    QString text() const;

signals:
    void phaseChanged(OrderFetch::Phase phase);
    // Something to tell whoever runs the board that is no failure: a server that does not
    // take the board's statement time limit, once for each connection to it.
    void warned(const QString& text);

private:
    // Whether a fetch may move from one phase to the other: every move there is.
    static bool canMove(Phase from, Phase to);
    // Moves to `next` and starts what that phase does, where canMove() allows it; false where
    // not: then the fetch has failed instead (refuseMove()), and the caller tells nothing more.
    bool moveTo(Phase next);
    // A move that canMove() does not allow: said on standard error, and a fetch under way
    // fails with its connection dropped.
    void refuseMove(Phase next);
    void connectAttempt();
    void send();
    void store();
    void storeEnded();
    void deadlinePassed();
    // Closes the connection; a statement under way on it is ended on the server as well.
    void dropConnection();
    void startDeadline();
    void succeed();
    void fail(const DatabaseError& error);
    // The client library's read time-out ended the call under way.
    void libraryTimedOut();
    void end(const DatabaseError& error);

    OrderConnection& m_connection;
    Phase m_phase = Phase::Idle;
    bool m_connectPastDeadline = false;
    // The fetch started on a connection kept from before: a loss of it is met by one reconnect.
    bool m_mayReconnect = false;

    NonBlockingCall m_call;
    QTimer m_deadline;
    QTimer m_connectRetry;
    QByteArray m_sent;
    int m_queryError = 0;
    MYSQL_RES* m_stored = nullptr; // what mysql_store_result_cont() gives back, until owned
    // The field list's binding to the columns of the last result, for the next one.
    OrderResult::Columns m_columns;
    OrderQuery m_query;
};
