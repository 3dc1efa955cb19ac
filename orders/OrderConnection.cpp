#include "OrderConnection.h"

#include "DatabaseError.h"
#include "StatementLimit.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPromise>
#include <QSemaphore>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mysql.h>
#include <stop_token>
#include <thread>

namespace {

constexpr const char* sessionSetUp = "SET SESSION sql_mode = TRIM(BOTH ',' FROM "
                                     "REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), ',ONLY_FULL_GROUP_BY,', ','))";

void setOption(MYSQL* mysql, mysql_option option, const void* value)
{
    if (mysql_optionsv(mysql, option, value) != 0)
        throw DatabaseError(
            DatabaseError::Kind::Connection,
            QCoreApplication::translate("DatabaseError", "The client library refused a connection option (%1)")
                .arg(int(option)));
}

// The connection that ends an abandoned statement is short-lived: each of its steps (connect,
// KILL QUERY, the checks that the statement has ended) gives up after this long.
constexpr unsigned int killTimeoutSeconds = 2;
// How long it waits, at most, for the killed statement to be gone from the server's list.
constexpr std::chrono::milliseconds killedStatementWait{1000};
constexpr std::chrono::milliseconds killedStatementPoll{10};
// How long the end of the board waits for it: the server is normally told in a few
// milliseconds, and one that is out of reach ends the statement by its own time limit.
constexpr std::chrono::milliseconds killAtExitWait{2000};
// The next connect waits no longer than the whole of that connection may take.
constexpr std::chrono::milliseconds killWaitLimit = std::chrono::seconds(3 * killTimeoutSeconds) + killedStatementWait;

// Turns the client library's own reconnect off, right after a connect: a `reconnect` in the
// option files, read by that connect, turns it on. A session the library opened by itself
// would have none of setUpSession()'s set-up (the statement time limit above all), and
// another id than the one a kill names. The board opens every session itself instead.
void turnOffReconnect(MYSQL* mysql)
{
    const my_bool off = 0;
    // Setting a flag: the library has nothing to refuse.
    mysql_optionsv(mysql, MYSQL_OPT_RECONNECT, &off);
}

// Sets up the session once connected, on the connect's thread: the character set and the
// statement time limit. False, with the handle's error, where the session is not usable.
bool setUpSession(MYSQL* mysql, const QByteArray& characterSet, unsigned int deadlineSeconds)
{
    // The option files are read while connecting, and a default-character-set there wins
    // over the one given as an option before: the texts would come in latin1 and be decoded
    // as UTF-8. Asked for again now, it is the board's, whatever the files say.
    if (mysql_set_character_set(mysql, characterSet.constData()) != 0)
        return false;
    // The server ends a statement that outlives the board's deadline by itself, even when
    // nobody is left to tell it (the board killed, the link gone). A server that knows no
    // such limit, or refuses it, runs the statement as long as it takes: as it always did.
    const QByteArray limit = statementLimitCommand(QByteArray(mysql_get_server_info(mysql)), deadlineSeconds);
    if (!limit.isEmpty())
        mysql_real_query(mysql, limit.constData(), static_cast<unsigned long>(limit.size()));
    return true;
}

// The values of the first row that `query` gives on `mysql`; empty on any error or for no row.
QList<QByteArray> firstRow(MYSQL* mysql, const QByteArray& query)
{
    if (mysql_real_query(mysql, query.constData(), static_cast<unsigned long>(query.size())) != 0)
        return {};
    const MysqlResult rows{mysql_store_result(mysql)};
    const MYSQL_ROW row = rows ? mysql_fetch_row(rows.get()) : nullptr;
    if (!row)
        return {};
    const unsigned long* lengths = mysql_fetch_lengths(rows.get());
    QList<QByteArray> values;
    for (unsigned int column = 0; column < mysql_num_fields(rows.get()); ++column)
        values.append(row[column] ? QByteArray(row[column], qsizetype(lengths[column])) : QByteArray());
    return values;
}

// The server and the account that the session `mysql` reached. Every account may read them.
ServerSession sessionIdentity(MYSQL* mysql)
{
    ServerSession session;
    const QList<QByteArray> row = firstRow(mysql, "SELECT @@server_id, @@hostname, @@port, CURRENT_USER()");
    if (row.size() != 4 || row[0].isEmpty() || row[2].isEmpty() || row[3].isEmpty())
        return session;
    session.server = row[1] + ':' + row[2] + " (server_id " + row[0] + ')';
    session.account = row[3];
    session.user = row[3].left(row[3].lastIndexOf('@'));
    return session;
}

// The session's identity and whether the statement time limit setUpSession() asked for holds:
// read back, since a server may ignore or refuse it.
ServerSession readSession(MYSQL* mysql, unsigned int deadlineSeconds)
{
    ServerSession session = sessionIdentity(mysql);
    if (deadlineSeconds == 0) {
        session.limitHolds = true; // none asked for
        return session;
    }
    const QByteArray version(mysql_get_server_info(mysql));
    const QByteArray query = statementLimitQuery(version);
    const QList<QByteArray> row = query.isEmpty() ? QList<QByteArray>() : firstRow(mysql, query);
    session.limitHolds = row.size() == 1 && statementLimitHolds(version, deadlineSeconds, row[0]);
    return session;
}

} // namespace

// A statement the board gave up on: the session that ran it, as set up, and its text. `ended`
// is set once a session on that same server has seen it end.
struct AbandonedStatement
{
    ServerSession session;
    unsigned long id = 0;
    QByteArray statement;
    std::atomic<bool> ended{false};
};

namespace {

enum class StatementState
{
    Running, // the board's session, still running the board's statement
    Ended,   // no such session on this server any more, or it runs nothing of the board's
    Unknown, // the process list could not be read
};

// What the process list of the server `mysql` is on says of the abandoned statement. It is
// the server that ran it (the caller made sure): every account sees its own sessions there.
StatementState statementState(MYSQL* mysql, const AbandonedStatement& abandoned)
{
    const QByteArray look = "SELECT USER, COMMAND, INFO FROM information_schema.PROCESSLIST WHERE ID = " +
                            QByteArray::number(qulonglong(abandoned.id));
    if (mysql_real_query(mysql, look.constData(), static_cast<unsigned long>(look.size())) != 0)
        return StatementState::Unknown;
    const MysqlResult rows{mysql_store_result(mysql)};
    if (!rows || mysql_num_fields(rows.get()) != 3)
        return StatementState::Unknown;
    const MYSQL_ROW row = mysql_fetch_row(rows.get());
    if (!row)
        return StatementState::Ended;
    const unsigned long* lengths = mysql_fetch_lengths(rows.get());
    const QByteArray user = row[0] ? QByteArray(row[0], qsizetype(lengths[0])) : QByteArray();
    const QByteArray command = row[1] ? QByteArray(row[1], qsizetype(lengths[1])) : QByteArray();
    const QByteArray info = row[2] ? QByteArray(row[2], qsizetype(lengths[2])) : QByteArray();
    // A statement told to end shows as "Killed" until it has.
    const bool running = command == "Query" || command == "Killed";
    return running && user == abandoned.session.user && info == abandoned.statement ? StatementState::Running
                                                                                    : StatementState::Ended;
}

// Waits, on `mysql`, a session on the abandoned statement's own server and account, until
// that statement has ended, for `wait` at most; with `kill`, ends it first. True once it has
// ended; false if it still runs, or if that could not be told.
bool endOnItsServer(MYSQL* mysql, const AbandonedStatement& abandoned, std::chrono::milliseconds wait, bool kill)
{
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
        switch (statementState(mysql, abandoned)) {
        case StatementState::Ended:
            return true;
        case StatementState::Unknown:
            return false;
        case StatementState::Running:
            break;
        }
        if (std::exchange(kill, false)) {
            // KILL QUERY only marks the statement: it ends at the server's next check, an instant later.
            const QByteArray command = "KILL QUERY " + QByteArray::number(qulonglong(abandoned.id));
            if (mysql_real_query(mysql, command.constData(), static_cast<unsigned long>(command.size())) != 0)
                return false;
            continue;
        }
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(killedStatementPoll);
    }
}

// Ends the abandoned statement through `mysql`, not yet connected, and waits until it has
// ended; true once it has. The connection may reach another server than the board's (a host
// list, a balancer), where the same id is another session's: it ends nothing unless it reached
// the same server under the same account, and the session still runs the board's statement.
// Whatever fails, nothing more is tried: the statement time limit remains.
bool killStatement(MYSQL* mysql, const AbandonedStatement& abandoned)
{
    if (!mysql_real_connect(mysql, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0))
        return false;
    turnOffReconnect(mysql);
    const ServerSession here = sessionIdentity(mysql);
    if (here.server.isEmpty() || here.server != abandoned.session.server || here.account != abandoned.session.account)
        return false;
    return endOnItsServer(mysql, abandoned, killedStatementWait, true);
}

// How long a connect waits for a statement still running on its server, which has no time
// limit for it, before it gives up: within the fetch's deadline, so that the tick tells why.
std::chrono::milliseconds stillRunningWait(unsigned int deadlineSeconds)
{
    return std::min<std::chrono::milliseconds>(std::chrono::seconds(deadlineSeconds) / 2, std::chrono::seconds(5));
}

// Waits, on the new session `mysql`, until each statement given up on earlier on this same
// server, on a session without a time limit, has ended; false if one still runs after a while.
bool waitForUnresolved(MYSQL* mysql, const ServerSession& session,
                       const std::vector<std::shared_ptr<AbandonedStatement>>& unresolved, unsigned int deadlineSeconds)
{
    for (const std::shared_ptr<AbandonedStatement>& abandoned : unresolved) {
        if (abandoned->ended.load() || session.server.isEmpty() || abandoned->session.server != session.server)
            continue;
        if (!endOnItsServer(mysql, *abandoned, stillRunningWait(deadlineSeconds), false))
            return false;
        abandoned->ended = true;
    }
    return true;
}

} // namespace

// A connect on a thread of its own. The client library looks the host name up with a
// blocking call, even in its non-blocking connect, and a name server that does not answer
// would hold up whichever thread asked: never the event loop's. The thread and the board
// share this; whichever lets go of it last closes the handle. The board reads `connected`
// only once the thread's future has finished.
struct ConnectAttempt
{
    MysqlHandle mysql;
    bool connected = false;
    unsigned long threadId = 0;
    ServerSession session;
    // Connected, but the board's statement given up on earlier still runs on this server.
    bool statementStillRuns = false;
    // Why the connect could not even start (no memory, no thread for it): there is no thread.
    std::optional<DatabaseError> notStarted;
};

OrderConnection::OrderConnection(ConnectionSettings settings)
    : m_settings(std::move(settings))
{}

MysqlHandle OrderConnection::newHandle(const ConnectionSettings& settings)
{
    // A failed connect leaves the handle's options wiped, so every attempt starts from a new one.
    MysqlHandle mysql{mysql_init(nullptr)};
    if (!mysql)
        throw DatabaseError(DatabaseError::Kind::Connection,
                            QCoreApplication::translate("DatabaseError", "Out of memory for a new connection"));

    const QByteArray host = settings.host.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray database = settings.database.toUtf8();
    const QByteArray charset = settings.characterSet.toUtf8();
    const QByteArray group = settings.optionGroup.toUtf8();
    const QByteArray file = settings.optionFile.toLocal8Bit();
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    const unsigned int port = settings.port;
    const unsigned int connectTimeout = settings.connectTimeoutSeconds;
    const unsigned int readTimeout = settings.readTimeoutSeconds;
    const unsigned int writeTimeout = settings.writeTimeoutSeconds;

    // The defaults go in as options, so that the option files read at connect time override them.
    setOption(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
    setOption(mysql.get(), MARIADB_OPT_HOST, host.constData());
    setOption(mysql.get(), MARIADB_OPT_PORT, &port);
    setOption(mysql.get(), MARIADB_OPT_USER, user.constData());
    setOption(mysql.get(), MARIADB_OPT_SCHEMA, database.constData());
    setOption(mysql.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    setOption(mysql.get(), MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    setOption(mysql.get(), MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    // An option file's default-character-set overrides this one: setUpSession() asks for it again.
    setOption(mysql.get(), MYSQL_SET_CHARSET_NAME, charset.constData());
    setOption(mysql.get(), MYSQL_READ_DEFAULT_GROUP, group.constData());
    if (!file.isEmpty())
        setOption(mysql.get(), MYSQL_READ_DEFAULT_FILE, file.constData());
    // The board's statement groups by the order number alone, which a server with
    // ONLY_FULL_GROUP_BY in its sql_mode (MySQL's default) rejects. The session drops that
    // one mode and keeps the rest; no privilege is needed and nothing changes on the server.
    // The statement time limit depends on the server's version: setUpSession() sets it.
    setOption(mysql.get(), MYSQL_INIT_COMMAND, sessionSetUp);
    // The refresh talks to the server without blocking; the blocking calls work as well.
    setOption(mysql.get(), MYSQL_OPT_NONBLOCK, nullptr);
    return mysql;
}

std::shared_ptr<ConnectAttempt> OrderConnection::startAttempt(QFuture<void>& finished) const
{
    auto attempt = std::make_shared<ConnectAttempt>();
    attempt->mysql = newHandle(m_settings);
    QPromise<void> promise;
    finished = promise.future();
    // The thread holds the attempt as well: one given up on goes when its connect ends, on
    // that thread, and nothing of the board's is touched then.
    std::thread([attempt, promise = std::move(promise), statementEnded = m_statementEnded, unresolved = m_unresolved,
                 characterSet = m_settings.characterSet.toUtf8(),
                 deadline = m_settings.answerDeadlineSeconds]() mutable {
        promise.start();
        // Not while a statement given up on may still run: it is being ended on the server.
        if (statementEnded.valid())
            statementEnded.wait_for(killWaitLimit);
        MYSQL* mysql = attempt->mysql.get();
        attempt->connected = mysql_real_connect(mysql, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0) != nullptr;
        if (attempt->connected) {
            turnOffReconnect(mysql);
            attempt->connected = setUpSession(mysql, characterSet, deadline);
        }
        attempt->threadId = attempt->connected ? mysql_thread_id(mysql) : 0;
        if (attempt->connected) {
            attempt->session = readSession(mysql, deadline);
            attempt->statementStillRuns = !waitForUnresolved(mysql, attempt->session, unresolved, deadline);
            attempt->connected = !attempt->statementStillRuns;
        }
        promise.finish();
    }).detach();
    return attempt;
}

void OrderConnection::begin(QFuture<void>& finished)
{
    close();
    try {
        m_attempt = startAttempt(finished);
    } catch (const DatabaseError&) {
        throw;
    } catch (const std::exception& error) {
        // No memory or no thread for it: the connect fails as any other would.
        throw DatabaseError(DatabaseError::Kind::Connection, QString::fromLocal8Bit(error.what()));
    }
}

std::optional<DatabaseError> OrderConnection::takeAttempt()
{
    const std::shared_ptr<ConnectAttempt> attempt = std::exchange(m_attempt, nullptr);
    if (attempt->notStarted)
        return attempt->notStarted;
    MYSQL* mysql = attempt->mysql.get();
    if (attempt->statementStillRuns)
        return DatabaseError(DatabaseError::Kind::Connection,
                             QCoreApplication::translate(
                                 "DatabaseError", "The board's previous statement is still running on the server, "
                                                  "which sets it no time limit. The board sends no other until it "
                                                  "has ended."));
    if (!attempt->connected)
        return DatabaseError(DatabaseError::Kind::Connection, QString::fromUtf8(mysql_error(mysql)),
                             mysql_errno(mysql));
    m_mysql = std::move(attempt->mysql);
    m_threadId = attempt->threadId;
    m_session = attempt->session;
    if (!m_session.limitHolds)
        m_limitWarning =
            QCoreApplication::translate("DatabaseError",
                                        "Warning: the server %1 did not take the board's statement time "
                                        "limit of %2 seconds. A statement that the board gives up on may "
                                        "go on running there.")
                .arg(QString::fromUtf8(m_session.server), QString::number(m_settings.answerDeadlineSeconds));
    return std::nullopt;
}

void OrderConnection::open()
{
    QFuture<void> finished;
    begin(finished);
    // The connect openAsync() would start, waited for without running the event loop: nothing
    // else of the program runs before the window it is for stands. The board asked to end
    // meanwhile (from a thread of its own) ends the wait as well.
    const auto ended = std::make_shared<QSemaphore>();
    finished.then(QtFuture::Launch::Sync, [ended] { ended->release(); });
    const std::stop_callback stopped(m_settings.stop, [ended] { ended->release(); });
    const unsigned int seconds = m_settings.answerDeadlineSeconds;
    const bool answered = ended->tryAcquire(1, seconds == 0 ? -1 : int(seconds) * 1000);
    if (m_settings.stop.stop_requested()) {
        close();
        throw ConnectStopped();
    }
    if (!answered) {
        close(); // the thread closes the handle when it is done
        throw DatabaseError::noAnswer(seconds);
    }
    if (const std::optional<DatabaseError> error = takeAttempt())
        throw *error;
}

void OrderConnection::openAsync(QObject* context, std::function<void(const std::optional<DatabaseError>&)> done)
{
    QFuture<void> finished;
    try {
        begin(finished);
    } catch (const DatabaseError& error) {
        // Told from the event loop all the same, as a connect that failed on its thread would
        // be, and forgotten as that one by close(): whoever asked is not in the middle of
        // asking when it hears.
        m_attempt = std::make_shared<ConnectAttempt>();
        m_attempt->notStarted = error;
        finished = QtFuture::makeReadyFuture();
    }
    m_watcher = std::make_unique<QFutureWatcher<void>>();
    QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, context, [this, done = std::move(done)] {
        // The watcher is the signal's sender: it goes later. Its thread has let go of the handle.
        m_watcher.release()->deleteLater();
        done(takeAttempt());
    });
    m_watcher->setFuture(finished);
}

void OrderConnection::close()
{
    // A connect under way is left to its thread, which closes its handle when done.
    m_watcher.reset();
    m_attempt.reset();
    m_mysql.reset();
    m_threadId = 0;
    m_session = {};
    m_limitWarning.clear();
}

void OrderConnection::abandonStatement(const QByteArray& statement)
{
    const unsigned long id = m_threadId;
    const ServerSession session = m_session;
    close();
    if (id == 0)
        return;
    auto abandoned = std::make_shared<AbandonedStatement>();
    abandoned->session = session;
    abandoned->id = id;
    abandoned->statement = statement;
    rememberUnresolved(abandoned);
    ConnectionSettings killSettings = m_settings;
    killSettings.connectTimeoutSeconds = killTimeoutSeconds;
    killSettings.readTimeoutSeconds = killTimeoutSeconds;
    killSettings.writeTimeoutSeconds = killTimeoutSeconds;
    try {
        auto killer = std::make_shared<MysqlHandle>(newHandle(killSettings));
        std::promise<void> ended;
        m_statementEnded = ended.get_future().share();
        std::thread([killer, abandoned, ended = std::move(ended)]() mutable {
            if (killStatement(killer->get(), *abandoned))
                abandoned->ended = true;
            killer->reset();
            ended.set_value();
        }).detach();
    } catch (const std::exception&) {
        // No memory or no thread for it: the server's statement time limit ends the statement.
        m_statementEnded = {};
    }
}

void OrderConnection::rememberUnresolved(const std::shared_ptr<AbandonedStatement>& abandoned)
{
    // Those seen to end are forgotten, and so are the oldest of a server long out of reach.
    constexpr std::size_t most = 8;
    std::erase_if(m_unresolved, [](const auto& earlier) { return earlier->ended.load(); });
    if (m_unresolved.size() >= most)
        m_unresolved.erase(m_unresolved.begin());
    // A session with a time limit of its own needs no watching: the server ends its statement.
    if (!abandoned->session.limitHolds)
        m_unresolved.push_back(abandoned);
}

OrderConnection::~OrderConnection()
{
    close();
    // A statement given up on as the board ends is ended on the server before the program
    // is: a detached thread does not outlive the process. Waited for a moment at most, so
    // that a server out of reach holds no one up.
    if (m_statementEnded.valid())
        m_statementEnded.wait_for(killAtExitWait);
}
