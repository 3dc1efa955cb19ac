/*
 * Polls the server's process list from a second thread and keeps running totals for the test's
 * thread to read. The polling thread alone uses the connection; the figures pass between the
 * threads under m_mutex, the start, stop and connection flags as atomics. The constructor returns
 * once the connection has been tried, and the destructor ends the thread and joins it.
 */
#include "ProcessListWatch.h"

#include "TestDatabase.h"
#include "TimeScale.h"

#include <QtCore/qtestsupport_core.h>
#include <chrono>
#include <mysql.h>

ProcessListWatch::ProcessListWatch(int intervalMs)
    : ProcessListWatch(TestDatabase::optionFile(), intervalMs)
{}

// The option file's name is captured by value because the thread outlives the argument. m_thread
// is the last member declared, so the mutex, figures and flags are ready before the thread touches
// them.
ProcessListWatch::ProcessListWatch(const QString& optionFile, int intervalMs)
    : m_thread([this, optionFile, intervalMs] { watch(optionFile, intervalMs); })
{
    while (!m_started.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

ProcessListWatch::~ProcessListWatch()
{
    m_stop = true;
    // The thread sees m_stop only between looks, so joining can take about one interval.
    m_thread.join();
}

void ProcessListWatch::watch(const QString& optionFile, int intervalMs)
{
    MysqlHandle mysql{mysql_init(nullptr)};
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    const QByteArray file = optionFile.toLocal8Bit();
    mysql_optionsv(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql.get(), MARIADB_OPT_HOST, "127.0.0.1");
    mysql_optionsv(mysql.get(), MARIADB_OPT_USER, "root");
    mysql_optionsv(mysql.get(), MYSQL_READ_DEFAULT_FILE, file.constData());
    m_connected = mysql_real_connect(mysql.get(), nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0) != nullptr;
    // Set after m_connected, so that isWatching() already has its answer when the constructor
    // stops waiting.
    m_started = true;
    if (!m_connected)
        return;
    // The board's statement, by its first words: the watch's own does not start with them.
    const QByteArray look =
        "SELECT COUNT(*), COALESCE(MAX(time_ms), 0) FROM information_schema.processlist "
        "WHERE info LIKE 'select pedido.vlliquido,%' AND command = 'Query' AND id <> CONNECTION_ID()";
    while (!m_stop.load()) {
        // The next look is timed from the start of this one: at 100 ms, a query of 30 ms leaves a
        // sleep of 70. After a slower query the next look follows at once.
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs);
        if (mysql_real_query(mysql.get(), look.constData(), static_cast<unsigned long>(look.size())) == 0) {
            const MysqlResult result{mysql_store_result(mysql.get())};
            const MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
            if (row && row[0] && row[1]) {
                const std::lock_guard lock(m_mutex);
                m_running = QByteArray(row[0]).toInt();
                m_mostRunning = std::max(m_mostRunning, m_running);
                // The server gives the time with decimals, so it is read as a double and cut:
                // "412.718" counts as 412.
                m_longestMs = std::max(m_longestMs, qint64(QByteArray(row[1]).toDouble()));
                ++m_looks;
            }
        }
        std::this_thread::sleep_until(next);
    }
}

int ProcessListWatch::running() const
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

int ProcessListWatch::mostRunning() const
{
    const std::lock_guard lock(m_mutex);
    return m_mostRunning;
}

qint64 ProcessListWatch::longestMs() const
{
    const std::lock_guard lock(m_mutex);
    return m_longestMs;
}

int ProcessListWatch::looks() const
{
    const std::lock_guard lock(m_mutex);
    return m_looks;
}

void ProcessListWatch::reset()
{
    const std::lock_guard lock(m_mutex);
    // Statements still running at the last look count towards the new maximum, so it starts from
    // them, not from 0.
    m_mostRunning = m_running;
    m_longestMs = 0;
    m_looks = 0;
}

bool ProcessListWatch::waitForRunning(int count, int timeoutMs) const
{
    // A look taken after the call: one that started before it may be stale.
    const int after = looks() + 1;
    // With 7 looks taken, `after` is 8 and the ninth is the first accepted, since the eighth may
    // already be under way. Without a connection no look comes, and the wait ends in false.
    return QTest::qWaitFor([&] { return looks() > after && running() == count; }, scaledMs(timeoutMs));
}
