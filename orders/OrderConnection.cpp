#include "OrderConnection.h"

#include "DatabaseError.h"
#include "NonBlockingCall.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <algorithm>
#include <cerrno>
#include <limits>
#ifdef _WIN32
#include <winsock2.h>
#define poll WSAPoll
#else
#include <poll.h>
#endif

namespace {

constexpr const char* sessionSetUp = "SET SESSION sql_mode = TRIM(BOTH ',' FROM "
                                     "REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), ',ONLY_FULL_GROUP_BY,', ','))";

void setOption(MYSQL* mysql, mysql_option option, const void* value)
{
    if (mysql_optionsv(mysql, option, value) != 0)
        throw DatabaseError(DatabaseError::Kind::Connection,
                            QStringLiteral("The client library refused a connection option (%1)").arg(int(option)));
}

// Waits, blocking, for what a non-blocking call asks for; returns the events for its *_cont,
// or 0 when the deadline passed first.
int waitFor(MYSQL* mysql, int status, const QDeadlineTimer& deadline)
{
    pollfd socket{};
    socket.fd = mysql_get_socket(mysql);
    socket.events = short((status & MYSQL_WAIT_READ ? POLLIN : 0) | (status & MYSQL_WAIT_WRITE ? POLLOUT : 0) |
                          (status & MYSQL_WAIT_EXCEPT ? POLLPRI : 0));
    for (;;) {
        const qint64 left = deadline.remainingTime(); // -1: for ever
        qint64 wait = left;
        bool libraryTimeout = false;
        if (status & MYSQL_WAIT_TIMEOUT) {
            const qint64 library = mysql_get_timeout_value_ms(mysql);
            if (left < 0 || library <= left) {
                wait = library;
                libraryTimeout = true;
            }
        }
        socket.revents = 0;
        const int polled = poll(&socket, 1, int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
        if (polled < 0) {
            if (errno == EINTR)
                continue;
            return MYSQL_WAIT_EXCEPT; // the library finds out what is wrong with the socket
        }
        if (polled == 0)
            return libraryTimeout ? MYSQL_WAIT_TIMEOUT : 0;
        int ready = 0;
        if (socket.revents & (POLLIN | POLLHUP | POLLERR))
            ready |= MYSQL_WAIT_READ;
        if (socket.revents & POLLOUT)
            ready |= MYSQL_WAIT_WRITE;
        if (socket.revents & POLLPRI)
            ready |= MYSQL_WAIT_EXCEPT;
        return ready != 0 ? ready : MYSQL_WAIT_EXCEPT;
    }
}

} // namespace

OrderConnection::OrderConnection(ConnectionSettings settings)
    : m_settings(std::move(settings))
{}

MysqlHandle OrderConnection::newHandle() const
{
    // A failed connect leaves the handle's options wiped, so every attempt starts from a new one.
    MysqlHandle mysql{mysql_init(nullptr)};
    if (!mysql)
        throw DatabaseError(DatabaseError::Kind::Connection, QStringLiteral("Out of memory for a new connection"));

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

void OrderConnection::open()
{
    close();
    MysqlHandle mysql = newHandle();
    // The library's own time-outs start again with every byte: the connect as a whole has
    // the deadline, so it is driven here step by step.
    const unsigned int seconds = m_settings.answerDeadlineSeconds;
    const QDeadlineTimer deadline =
        seconds == 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(qint64(seconds) * 1000);
    MYSQL* connected = nullptr;
    int status = mysql_real_connect_start(&connected, mysql.get(), nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0);
    while (status != 0) {
        const int ready = waitFor(mysql.get(), status, deadline);
        if (ready == 0)
            throw DatabaseError::noAnswer(seconds); // the handle goes, and the connect with it
        status = mysql_real_connect_cont(&connected, mysql.get(), ready);
    }
    if (!connected) {
        throw DatabaseError(DatabaseError::Kind::Connection, QString::fromUtf8(mysql_error(mysql.get())),
                            mysql_errno(mysql.get()));
    }
    m_mysql = std::move(mysql);
}

void OrderConnection::openAsync(NonBlockingCall& call, std::function<void(std::exception_ptr)> done)
{
    close();
    try {
        m_connecting = newHandle();
    } catch (...) {
        done(std::current_exception());
        return;
    }
    MYSQL* mysql = m_connecting.get();
    auto result = std::make_shared<MYSQL*>(nullptr);
    const int status = mysql_real_connect_start(result.get(), mysql, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0);
    call.run(
        mysql, status, [mysql, result](int ready) { return mysql_real_connect_cont(result.get(), mysql, ready); },
        [this, mysql, result, done = std::move(done)] {
            if (!*result) {
                const DatabaseError error(DatabaseError::Kind::Connection, QString::fromUtf8(mysql_error(mysql)),
                                          mysql_errno(mysql));
                m_connecting.reset();
                done(std::make_exception_ptr(error));
                return;
            }
            m_mysql = std::move(m_connecting);
            done(nullptr);
        });
}

void OrderConnection::close()
{
    m_connecting.reset();
    m_mysql.reset();
}
