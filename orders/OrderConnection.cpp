#include "OrderConnection.h"

#include "DatabaseError.h"
#include "StatementLimit.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPromise>
#include <QSemaphore>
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

// Ends statement of connection `id` through `mysql`, not yet connected, and waits until it
// has ended. Whatever fails, nothing more is tried: the statement time limit remains.
void killStatement(MYSQL* mysql, unsigned long id)
{
    if (!mysql_real_connect(mysql, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0))
        return;
    const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(id));
    if (mysql_real_query(mysql, kill.constData(), static_cast<unsigned long>(kill.size())) != 0)
        return;
    // KILL QUERY only marks the statement: it ends at the server's next check, an instant later.
    // The process list as every server version shows it: Id, User, Host, db, Command, ...
    const QByteArray idText = QByteArray::number(qulonglong(id));
    const QByteArray list = "SHOW PROCESSLIST";
    const auto giveUp = std::chrono::steady_clock::now() + killedStatementWait;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (mysql_real_query(mysql, list.constData(), static_cast<unsigned long>(list.size())) != 0)
            return;
        const MysqlResult rows{mysql_store_result(mysql)};
        if (!rows || mysql_num_fields(rows.get()) < 5)
            return;
        bool running = false;
        while (const MYSQL_ROW row = mysql_fetch_row(rows.get()))
            running = running || (row[0] && row[4] && idText == row[0] && qstrcmp(row[4], "Query") == 0);
        if (!running)
            return;
        std::this_thread::sleep_for(killedStatementPoll);
    }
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
    std::thread([attempt, promise = std::move(promise), statementEnded = m_statementEnded,
                 characterSet = m_settings.characterSet.toUtf8(),
                 deadline = m_settings.answerDeadlineSeconds]() mutable {
        promise.start();
        // Not while a statement given up on may still run: it is being ended on the server.
        if (statementEnded.valid())
            statementEnded.wait_for(killWaitLimit);
        MYSQL* mysql = attempt->mysql.get();
        attempt->connected = mysql_real_connect(mysql, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0) != nullptr &&
                             setUpSession(mysql, characterSet, deadline);
        attempt->threadId = attempt->connected ? mysql_thread_id(mysql) : 0;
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
    MYSQL* mysql = attempt->mysql.get();
    if (!attempt->connected)
        return DatabaseError(DatabaseError::Kind::Connection, QString::fromUtf8(mysql_error(mysql)),
                             mysql_errno(mysql));
    m_mysql = std::move(attempt->mysql);
    m_threadId = attempt->threadId;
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
        done(error);
        return;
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
}

void OrderConnection::abandonStatement()
{
    const unsigned long id = m_threadId;
    close();
    if (id == 0)
        return;
    ConnectionSettings killSettings = m_settings;
    killSettings.connectTimeoutSeconds = killTimeoutSeconds;
    killSettings.readTimeoutSeconds = killTimeoutSeconds;
    killSettings.writeTimeoutSeconds = killTimeoutSeconds;
    try {
        auto killer = std::make_shared<MysqlHandle>(newHandle(killSettings));
        std::promise<void> ended;
        m_statementEnded = ended.get_future().share();
        std::thread([killer, id, ended = std::move(ended)]() mutable {
            killStatement(killer->get(), id);
            killer->reset();
            ended.set_value();
        }).detach();
    } catch (const std::exception&) {
        // No memory or no thread for it: the server's statement time limit ends the statement.
        m_statementEnded = {};
    }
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
