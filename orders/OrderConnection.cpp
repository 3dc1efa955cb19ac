#include "OrderConnection.h"

#include "DatabaseError.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QPromise>
#include <QSemaphore>
#include <mysql.h>
#include <thread>

namespace {

constexpr const char* sessionSetUp = "SET SESSION sql_mode = TRIM(BOTH ',' FROM "
                                     "REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), ',ONLY_FULL_GROUP_BY,', ','))";

void setOption(MYSQL* mysql, mysql_option option, const void* value)
{
    if (mysql_optionsv(mysql, option, value) != 0)
        throw DatabaseError(DatabaseError::Kind::Connection,
                            QCoreApplication::translate("DatabaseError", "The client library refused a connection option (%1)").arg(int(option)));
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
};

OrderConnection::OrderConnection(ConnectionSettings settings)
    : m_settings(std::move(settings))
{}

MysqlHandle OrderConnection::newHandle() const
{
    // A failed connect leaves the handle's options wiped, so every attempt starts from a new one.
    MysqlHandle mysql{mysql_init(nullptr)};
    if (!mysql)
        throw DatabaseError(DatabaseError::Kind::Connection, QCoreApplication::translate("DatabaseError", "Out of memory for a new connection"));

    const QByteArray host = m_settings.host.toUtf8();
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray database = m_settings.database.toUtf8();
    const QByteArray charset = m_settings.characterSet.toUtf8();
    const QByteArray group = m_settings.optionGroup.toUtf8();
    const QByteArray file = m_settings.optionFile.toLocal8Bit();
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    const unsigned int port = m_settings.port;
    const unsigned int connectTimeout = m_settings.connectTimeoutSeconds;
    const unsigned int readTimeout = m_settings.readTimeoutSeconds;
    const unsigned int writeTimeout = m_settings.writeTimeoutSeconds;

    // The defaults go in as options, so that the option files read at connect time override them.
    setOption(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
    setOption(mysql.get(), MARIADB_OPT_HOST, host.constData());
    setOption(mysql.get(), MARIADB_OPT_PORT, &port);
    setOption(mysql.get(), MARIADB_OPT_USER, user.constData());
    setOption(mysql.get(), MARIADB_OPT_SCHEMA, database.constData());
    setOption(mysql.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    setOption(mysql.get(), MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    setOption(mysql.get(), MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    setOption(mysql.get(), MYSQL_SET_CHARSET_NAME, charset.constData());
    setOption(mysql.get(), MYSQL_READ_DEFAULT_GROUP, group.constData());
    if (!file.isEmpty())
        setOption(mysql.get(), MYSQL_READ_DEFAULT_FILE, file.constData());
    // The board's statement groups by the order number alone, which a server with
    // ONLY_FULL_GROUP_BY in its sql_mode (MySQL's default) rejects. The session drops that
    // one mode and keeps the rest; no privilege is needed and nothing changes on the server.
    setOption(mysql.get(), MYSQL_INIT_COMMAND, sessionSetUp);
    // The refresh talks to the server without blocking; the blocking calls work as well.
    setOption(mysql.get(), MYSQL_OPT_NONBLOCK, nullptr);
    return mysql;
}

std::shared_ptr<ConnectAttempt> OrderConnection::startAttempt(QFuture<void>& finished) const
{
    auto attempt = std::make_shared<ConnectAttempt>();
    attempt->mysql = newHandle();
    QPromise<void> promise;
    finished = promise.future();
    // The thread holds the attempt as well: one given up on goes when its connect ends, on
    // that thread, and nothing of the board's is touched then.
    std::thread([attempt, promise = std::move(promise)]() mutable {
        promise.start();
        attempt->connected =
            mysql_real_connect(attempt->mysql.get(), nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0) != nullptr;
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
    return std::nullopt;
}

void OrderConnection::open()
{
    QFuture<void> finished;
    begin(finished);
    // The connect openAsync() would start, waited for without running the event loop: nothing
    // else of the program runs before the window it is for stands.
    const auto ended = std::make_shared<QSemaphore>();
    finished.then(QtFuture::Launch::Sync, [ended] { ended->release(); });
    const unsigned int seconds = m_settings.answerDeadlineSeconds;
    if (!ended->tryAcquire(1, seconds == 0 ? -1 : int(seconds) * 1000)) {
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
}

OrderConnection::~OrderConnection()
{
    close();
}
