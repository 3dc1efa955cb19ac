#include "OrderFetch.h"

#include "OrderConnection.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaEnum>
#include <mysql.h>
#include <new>
#include <optional>
#include <utility>

namespace {

DatabaseError statementError(MYSQL* mysql)
{
    return DatabaseError(DatabaseError::Kind::Statement, QString::fromUtf8(mysql_error(mysql)), mysql_errno(mysql));
}

// The server ended the statement at the session's time limit, which is the board's deadline:
// MariaDB's ER_STATEMENT_TIMEOUT, MySQL's ER_QUERY_TIMEOUT.
bool serverTimedOut(const DatabaseError& error)
{
    return error.code() == 1969 || error.code() == 3024;
}

} // namespace

OrderFetch::OrderFetch(OrderConnection& connection, QObject* parent)
    : OrderSource(parent)
    , m_connection(connection)
{
    // Precise: a coarse timer may give a fetch up as much as 5% before its deadline.
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &OrderFetch::deadlinePassed);
    // Precise: the board is current within a tick of the server being reachable again only
    // if each fresh attempt starts on time, not up to 5% late.
    m_connectRetry.setSingleShot(true);
    m_connectRetry.setTimerType(Qt::PreciseTimer);
    connect(&m_connectRetry, &QTimer::timeout, this, &OrderFetch::connectAttempt);
}

OrderFetch::~OrderFetch()
{
    if (m_stored)
        MysqlResultFreer()(m_stored);
    // A fetch under way leaves its connection in the middle of a command.
    if (isBusy())
        dropConnection();
}

bool OrderFetch::canMove(Phase from, Phase to)
{
    switch (from) {
    case Phase::Idle:
    case Phase::Done:
        // start(): on the connection kept from before, or on a new one.
        return to == Phase::Sending || to == Phase::Connecting;
    case Phase::Connecting:
        // Connected; past the deadline where that is told; the connect failed or the deadline passed.
        return to == Phase::Sending || to == Phase::Unreached || to == Phase::Done;
    case Phase::Unreached:
        // Connected at last, with a deadline of its own; the connect failed.
        return to == Phase::Sending || to == Phase::Done;
    case Phase::Sending:
        // The answer's head came; the kept connection was found lost; failed, or past the deadline.
        return to == Phase::Storing || to == Phase::Connecting || to == Phase::Done;
    case Phase::Storing:
        // The kept connection was found lost; the rows are in, or the fetch failed.
        return to == Phase::Connecting || to == Phase::Done;
    }
    return false;
}

bool OrderFetch::moveTo(Phase next)
{
    if (!canMove(m_phase, next)) {
        refuseMove(next);
        return false;
    }
    const Phase from = std::exchange(m_phase, next);
    emit phaseChanged(next);
    switch (next) {
    case Phase::Idle:
        break;
    case Phase::Connecting:
        connectAttempt();
        break;
    case Phase::Unreached:
        break;
    case Phase::Sending:
        if (from == Phase::Unreached)
            startDeadline();
        send();
        break;
    case Phase::Storing:
        store();
        break;
    case Phase::Done:
        m_call.cancel();
        m_deadline.stop();
        m_connectRetry.stop();
        break;
    }
    return true;
}

void OrderFetch::refuseMove(Phase next)
{
    // A fault of the board's own, in whatever build: said where the person who runs the board
    // sees it, and never carried on from, since nothing then tells where the connection stands.
    const auto name = [](Phase phase) {
        return QMetaEnum::fromType<Phase>().valueToKey(int(phase));
    };
    const Phase from = m_phase;
    qCritical("Sartelo: the fetch of the orders was to move from %s to %s, which it never does; it is given up",
              name(from), name(next));
    // A fetch that has ended, or not begun, has nothing to give up and nobody to tell.
    if (!isBusy())
        return;
    m_call.cancel();
    if (m_stored)
        MysqlResultFreer()(std::exchange(m_stored, nullptr));
    dropConnection();
    m_query.close();
    m_phase = Phase::Done;
    m_deadline.stop();
    m_connectRetry.stop();
    emit phaseChanged(Phase::Done);
    emit failed(DatabaseError(DatabaseError::Kind::Connection,
                              QCoreApplication::translate("DatabaseError",
                                                          "The board's fetch of the orders went wrong and was given "
                                                          "up: it was to move from the phase %1 to %2. The next "
                                                          "refresh connects anew.")
                                  .arg(QLatin1String(name(from)), QLatin1String(name(next)))));
}

void OrderFetch::start()
{
    if (isBusy())
        return;
    m_query.close();
    m_mayReconnect = m_connection.isOpen();
    startDeadline();
    moveTo(m_mayReconnect ? Phase::Sending : Phase::Connecting);
}

OrderQuery& OrderFetch::open()
{
    // The asynchronous fetch, waited for: one way to the server, one rule for sending again.
    std::optional<DatabaseError> failure;
    QEventLoop loop;
    const auto fetchedConnection = connect(this, &OrderSource::fetched, &loop, [&] { loop.quit(); });
    const auto failedConnection = connect(this, &OrderSource::failed, &loop, [&](const DatabaseError& error) {
        failure = error;
        loop.quit();
    });
    start();
    if (isBusy())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(fetchedConnection);
    disconnect(failedConnection);
    if (failure)
        throw *failure;
    return m_query;
}

QString OrderFetch::text() const
{
    return statement().join(QStringLiteral("\r\n"));
}

void OrderFetch::connectAttempt()
{
    // Each attempt drops the one under way, if any.
    if (const unsigned int seconds = m_connection.settings().connectRetrySeconds)
        m_connectRetry.start(int(seconds) * 1000);
    // The connect closes the connection it replaces.
    m_call.forgetSocket();
    m_connection.openAsync(this, [this](const std::optional<DatabaseError>& error) {
        m_connectRetry.stop();
        if (error)
            end(*error);
        else
            moveTo(Phase::Sending);
    });
}

void OrderFetch::send()
{
    MYSQL* mysql = m_connection.handle();
    // Told once for each connection, as the first statement goes out on it.
    if (const QString warning = m_connection.takeLimitWarning(); !warning.isEmpty())
        emit warned(warning);
    m_sent = text().toUtf8();
    m_queryError = 0;
    const int status = mysql_real_query_start(&m_queryError, mysql, m_sent.constData(), m_sent.size());
    m_call.run(
        mysql, status, [this, mysql](int ready) { return mysql_real_query_cont(&m_queryError, mysql, ready); },
        [this, mysql] {
            if (m_queryError != 0)
                fail(statementError(mysql));
            else
                moveTo(Phase::Storing);
        });
}

void OrderFetch::store()
{
    MYSQL* mysql = m_connection.handle();
    m_stored = nullptr;
    const int status = mysql_store_result_start(&m_stored, mysql);
    // Reached only from the event loop, once the statement's answer has come: a result
    // already in whole ends the fetch here, without another turn of the loop.
    if (status == 0) {
        storeEnded();
        return;
    }
    m_call.run(
        mysql, status, [this, mysql](int ready) { return mysql_store_result_cont(&m_stored, mysql, ready); },
        [this] { storeEnded(); });
}

void OrderFetch::storeEnded()
{
    MYSQL* mysql = m_connection.handle();
    MysqlResult result{std::exchange(m_stored, nullptr)};
    if (!result) {
        if (mysql_errno(mysql) != 0)
            fail(statementError(mysql));
        else
            fail(DatabaseError(DatabaseError::Kind::Field,
                               QCoreApplication::translate("DatabaseError", "The statement returned no result set")));
        return;
    }
    try {
        m_query = OrderQuery(OrderResult(std::move(result), &m_columns));
    } catch (const DatabaseError& error) {
        fail(error);
        return;
    } catch (const std::bad_alloc&) {
        // From the event loop nothing may escape: the fetch fails instead. The whole answer
        // was read, so the connection stays in step.
        fail(DatabaseError(DatabaseError::Kind::Statement,
                           QCoreApplication::translate("DatabaseError", "Out of memory while reading the orders.")));
        return;
    }
    succeed();
}

void OrderFetch::startDeadline()
{
    if (const unsigned int seconds = m_connection.settings().answerDeadlineSeconds)
        m_deadline.start(int(seconds) * 1000);
}

void OrderFetch::deadlinePassed()
{
    const DatabaseError noAnswer = DatabaseError::noAnswer(m_connection.settings().answerDeadlineSeconds);
    if (m_phase == Phase::Connecting && m_connectPastDeadline) {
        // The statement has not been sent, so nothing of it is under way on the server: the
        // caller hears of the deadline, and the connect goes on, so that the fetch ends soon
        // after the server can be reached again.
        if (moveTo(Phase::Unreached))
            emit unreached(noAnswer);
        return;
    }
    // Whatever the library was waiting for, the connection is out of step: it goes.
    m_call.cancel();
    if (m_stored)
        MysqlResultFreer()(std::exchange(m_stored, nullptr));
    dropConnection();
    end(noAnswer);
}

void OrderFetch::dropConnection()
{
    m_call.forgetSocket();
    // Sent, the statement goes on running on the server after its connection has gone,
    // unless it is ended there too.
    if (m_phase == Phase::Sending || m_phase == Phase::Storing)
        m_connection.abandonStatement(m_sent);
    else
        m_connection.close();
}

void OrderFetch::fail(const DatabaseError& error)
{
    if (serverTimedOut(error)) {
        // The same deadline, met by the server a moment before the board's own timer: the
        // same error. The server ended the statement cleanly, so the connection stays.
        end(DatabaseError::noAnswer(m_connection.settings().answerDeadlineSeconds));
        return;
    }
    if (error.connectionLost()) {
        if (m_call.timedOut()) {
            libraryTimedOut();
            return;
        }
        if (std::exchange(m_mayReconnect, false)) {
            // A connection the server dropped since the last fetch, which ran nothing there:
            // connect again and send once more.
            m_call.forgetSocket();
            m_connection.close();
            moveTo(Phase::Connecting);
            return;
        }
        dropConnection();
    }
    end(error);
}

void OrderFetch::libraryTimedOut()
{
    // The client library gave up on a server that sent nothing for its read time-out, and
    // says "Lost connection to server during query", as for a link that broke. The link may
    // be whole: a statement that is only slow, or waits on a lock, is as silent. The server
    // did not answer in time, and is told so at once, without a second attempt; the statement
    // is given up as at the deadline, which the read time-out equals in the board's settings.
    dropConnection();
    end(DatabaseError::noAnswer(m_connection.settings().readTimeoutSeconds));
}

void OrderFetch::succeed()
{
    if (moveTo(Phase::Done))
        emit fetched(m_query);
}

void OrderFetch::end(const DatabaseError& error)
{
    m_query.close();
    if (moveTo(Phase::Done))
        emit failed(error);
}
