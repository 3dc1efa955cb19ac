#include "DatabaseError.h"
#include "FaultProxy.h"
#include "FetchWait.h"
#include "OrderConnection.h"
#include "OrderFetch.h"
#include "ProcessListWatch.h"
#include "StatementLimit.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <memory>
#include <mysql.h>
#include <signal.h>

namespace {

// The event loop's longest pause while it lives, seen by a timer of 10 ms.
class LoopGap
{
public:
    LoopGap()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_largest = std::max(m_largest, m_clock.restart()); });
        m_clock.start();
        m_timer.start(10);
    }
    qint64 largest() const { return m_largest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_largest = 0;
};

// The first value of a query on the board's open connection.
QByteArray sessionValue(OrderConnection& connection, const QByteArray& query)
{
    MYSQL* mysql = connection.handle();
    if (mysql_real_query(mysql, query.constData(), static_cast<unsigned long>(query.size())) != 0)
        return mysql_error(mysql);
    const MysqlResult result{mysql_store_result(mysql)};
    const MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
    return row && row[0] ? QByteArray(row[0]) : QByteArray();
}

constexpr unsigned int deadlineSeconds = 2;
// What the board's statement may outlive its deadline by, at most.
constexpr qint64 graceMs = 2000;

} // namespace

// The board's statement on a server that is slow to answer it: `pedido` is a view that
// sleeps a quarter of a second for each of its rows, so that the statement outlives every
// deadline. What runs on the server is counted all along from a connection of the test's.
class TestStatementLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void limitByServerVersion_data();
    void limitByServerVersion();
    void oneStatementAtATime();
    void endedWhereTheServerHasNoLimit();
    void givenUpByItsOwner();
    void linkGone();
    void boardEnded_data();
    void boardEnded();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestStatementLimit::initTestCase()
{
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    m_db = std::make_unique<TestDatabase>();
    // The board's own database: the real program, which reads no other, is one of the boards here.
    m_db->createOrderDatabase();
    m_db->fillYard(200);
    m_db->execAll({QStringLiteral("RENAME TABLE pedido TO pedido_rows"),
                   QStringLiteral("CREATE VIEW pedido AS SELECT * FROM pedido_rows WHERE SLEEP(0.25) = 0")});
}

void TestStatementLimit::cleanupTestCase()
{
    if (m_db)
        m_db->exec(QStringLiteral("DROP DATABASE IF EXISTS tolmara"));
}

void TestStatementLimit::limitByServerVersion_data()
{
    QTest::addColumn<QByteArray>("version"); // as the server greets with it
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<QByteArray>("command");

    const QByteArray none;
    QTest::addRow("MariaDB 10.11") << QByteArray("10.11.19-MariaDB-0+deb12u1") << 10u
                                   << QByteArray("SET SESSION max_statement_time = 10");
    QTest::addRow("MariaDB 11.4") << QByteArray("11.4.2-MariaDB") << 7u
                                  << QByteArray("SET SESSION max_statement_time = 7");
    QTest::addRow("MariaDB 10.1.1, the first with it")
        << QByteArray("10.1.1-MariaDB") << 10u << QByteArray("SET SESSION max_statement_time = 10");
    QTest::addRow("MariaDB 10.1 behind the replicas' prefix")
        << QByteArray("5.5.5-10.1.48-MariaDB-log") << 10u << QByteArray("SET SESSION max_statement_time = 10");
    QTest::addRow("MariaDB 10.1.0") << QByteArray("10.1.0-MariaDB") << 10u << none;
    QTest::addRow("MariaDB 10.0") << QByteArray("10.0.38-MariaDB") << 10u << none;
    QTest::addRow("MariaDB 10.0 behind the replicas' prefix") << QByteArray("5.5.5-10.0.38-MariaDB-log") << 10u << none;
    QTest::addRow("MariaDB 5.5") << QByteArray("5.5.68-MariaDB") << 10u << none;
    QTest::addRow("MySQL 8.0") << QByteArray("8.0.36") << 10u << QByteArray("SET SESSION max_execution_time = 10000");
    QTest::addRow("MySQL 8.4 of a distribution")
        << QByteArray("8.4.0-0ubuntu0.24.04.1") << 3u << QByteArray("SET SESSION max_execution_time = 3000");
    QTest::addRow("MySQL 5.7.8, the first with it")
        << QByteArray("5.7.8-rc") << 10u << QByteArray("SET SESSION max_execution_time = 10000");
    QTest::addRow("MySQL 5.7.44") << QByteArray("5.7.44-log") << 10u
                                  << QByteArray("SET SESSION max_execution_time = 10000");
    QTest::addRow("MySQL 5.7.7, with another name for it") << QByteArray("5.7.7-rc") << 10u << none;
    QTest::addRow("MySQL 5.6") << QByteArray("5.6.51") << 10u << none;
    QTest::addRow("MySQL 5.5") << QByteArray("5.5.62") << 10u << none;
    QTest::addRow("no deadline") << QByteArray("10.11.19-MariaDB") << 0u << none;
    QTest::addRow("no deadline on MySQL") << QByteArray("8.0.36") << 0u << none;
    QTest::addRow("no version") << QByteArray() << 10u << none;
    QTest::addRow("no number") << QByteArray("MariaDB") << 10u << none;
}

void TestStatementLimit::limitByServerVersion()
{
    QFETCH(QByteArray, version);
    QFETCH(uint, seconds);
    QFETCH(QByteArray, command);
    QCOMPARE(statementLimitCommand(version, seconds), command);
}

void TestStatementLimit::oneStatementAtATime()
{
    // Four refreshes in a row, each given up at its deadline, each next one at once: on the
    // server, one statement of the board's at a time, and none past its deadline.
    ProcessListWatch watch;
    QVERIFY(watch.isWatching());
    ConnectionSettings settings = TestDatabase::boardSettings();
    settings.answerDeadlineSeconds = deadlineSeconds;
    OrderConnection connection(settings);
    connection.open();
    QCOMPARE(sessionValue(connection, "SELECT @@SESSION.max_statement_time"), QByteArray("2.000000"));
    OrderFetch fetch(connection);
    LoopGap gap;
    for (int round = 0; round < 4; ++round) {
        const std::optional<DatabaseError> failure = runFetch(fetch);
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("The server did not answer within 2 seconds."));
    }
    // The last one ends on the server as well, at once.
    QVERIFY(watch.waitForRunning(0, 1000));
    QCOMPARE(watch.mostRunning(), 1);
    QVERIFY2(watch.longestMs() <= deadlineSeconds * 1000 + graceMs, qPrintable(QString::number(watch.longestMs())));
    QVERIFY2(gap.largest() <= 100, qPrintable(QStringLiteral("gap %1 ms").arg(gap.largest())));
    qInfo("four deadlines in a row: at most %d running, the longest %lld ms, %d looks, largest loop gap %lld ms",
          watch.mostRunning(), watch.longestMs(), watch.looks(), gap.largest());
}

void TestStatementLimit::endedWhereTheServerHasNoLimit()
{
    // A session without the statement time limit (a server that has none): the statement
    // given up at the deadline is ended on the server all the same.
    ProcessListWatch watch;
    QVERIFY(watch.isWatching());
    ConnectionSettings settings = TestDatabase::boardSettings();
    settings.answerDeadlineSeconds = deadlineSeconds;
    OrderConnection connection(settings);
    connection.open();
    QCOMPARE(sessionValue(connection, "SET SESSION max_statement_time = 0"), QByteArray());
    OrderFetch fetch(connection);
    const std::optional<DatabaseError> failure = runFetch(fetch);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("The server did not answer within 2 seconds."));
    QElapsedTimer ended;
    ended.start();
    QVERIFY(watch.waitForRunning(0, 1000));
    qInfo("no limit on the server: gone %lld ms after the deadline, the longest %lld ms", ended.elapsed(),
          watch.longestMs());
    QCOMPARE(watch.mostRunning(), 1);
    QVERIFY2(watch.longestMs() <= deadlineSeconds * 1000 + graceMs, qPrintable(QString::number(watch.longestMs())));
}

void TestStatementLimit::givenUpByItsOwner()
{
    // The board gone away in the middle of a fetch (its window closed): the statement ends on
    // the server too, long before its deadline.
    ProcessListWatch watch;
    QVERIFY(watch.isWatching());
    ConnectionSettings settings = TestDatabase::boardSettings();
    settings.answerDeadlineSeconds = 10;
    auto connection = std::make_unique<OrderConnection>(settings);
    auto fetch = std::make_unique<OrderFetch>(*connection);
    fetch->start();
    QVERIFY(watch.waitForRunning(1, 5000));
    QElapsedTimer ended;
    ended.start();
    fetch.reset();
    connection.reset();
    QVERIFY(watch.waitForRunning(0, 3000));
    qInfo("given up by its owner: gone from the server within %lld ms", ended.elapsed());
    QCOMPARE(watch.mostRunning(), 1);
    QVERIFY2(watch.longestMs() < 10000, qPrintable(QString::number(watch.longestMs())));
}

void TestStatementLimit::linkGone()
{
    // The link to the server gone while the statement runs: the board cannot end it there, the
    // server ends it by itself at the board's deadline; the board waits on nothing meanwhile.
    ProcessListWatch watch;
    QVERIFY(watch.isWatching());
    FaultProxy proxy;
    QVERIFY(proxy.isRunning());
    ConnectionSettings settings = proxy.boardSettings();
    settings.answerDeadlineSeconds = deadlineSeconds;
    OrderConnection connection(settings);
    OrderFetch fetch(connection);
    std::optional<DatabaseError> failure;
    connect(&fetch, &OrderSource::failed, this, [&](const DatabaseError& error) { failure = error; });
    LoopGap gap;
    QElapsedTimer clock;
    clock.start();
    fetch.start();
    QVERIFY(watch.waitForRunning(1, 5000));
    QVERIFY(proxy.command(QStringLiteral("silent")));
    QVERIFY(QTest::qWaitFor([&] { return !fetch.isBusy(); }, 5000));
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("The server did not answer within 2 seconds."));
    QVERIFY(watch.waitForRunning(0, int(deadlineSeconds * 1000 + graceMs - clock.elapsed())));
    QVERIFY2(watch.longestMs() <= deadlineSeconds * 1000 + graceMs, qPrintable(QString::number(watch.longestMs())));
    QVERIFY2(gap.largest() <= 100, qPrintable(QStringLiteral("gap %1 ms").arg(gap.largest())));
    qInfo("link gone: the longest %lld ms, gone %lld ms after the fetch started, largest loop gap %lld ms",
          watch.longestMs(), clock.elapsed(), gap.largest());
    // The connection that was to end it gives up on its own time-outs, on its thread.
    QVERIFY(proxy.command(QStringLiteral("pass")));
}

void TestStatementLimit::boardEnded_data()
{
    QTest::addColumn<int>("signal");
    // How long the statement may outlive the program, at most, in milliseconds.
    QTest::addColumn<int>("outlivesMs");
    const int deadlineMs = int(ConnectionSettings().answerDeadlineSeconds) * 1000;
    // Nothing of the program is left to tell the server, which ends the statement by itself
    // at the board's deadline.
    QTest::addRow("killed (SIGKILL)") << int(SIGKILL) << deadlineMs + int(graceMs);
    // Stopped as a service manager stops it: the board ends as when its window is closed,
    // and the statement ends with it.
    QTest::addRow("terminated (SIGTERM)") << int(SIGTERM) << 500;
    QTest::addRow("interrupted (SIGINT)") << int(SIGINT) << 500;
    QTest::addRow("hung up (SIGHUP)") << int(SIGHUP) << 500;
}

void TestStatementLimit::boardEnded()
{
    // The real program, ended while its first refresh runs.
    QFETCH(int, signal);
    QFETCH(int, outlivesMs);
    ProcessListWatch watch;
    QVERIFY(watch.isWatching());
    QProcess board;
    board.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    board.setProcessEnvironment(environment);
    board.start(QStringLiteral(SARTELO_PROGRAM), {});
    QVERIFY(board.waitForStarted());
    const bool running = watch.waitForRunning(1, 20000);
    if (!running)
        board.kill();
    QVERIFY(running);
    ::kill(pid_t(board.processId()), signal);
    QVERIFY(board.waitForFinished(5000));
    QElapsedTimer ended;
    ended.start();
    if (signal != SIGKILL) {
        QCOMPARE(board.exitStatus(), QProcess::NormalExit);
        QCOMPARE(board.exitCode(), 0);
    }
    QVERIFY2(watch.waitForRunning(0, outlivesMs), qPrintable(QString::number(ended.elapsed())));
    qInfo("board ended: its statement gone %lld ms after the program, the longest %lld ms", ended.elapsed(),
          watch.longestMs());
    QCOMPARE(watch.mostRunning(), 1);
    const qint64 deadlineMs = ConnectionSettings().answerDeadlineSeconds * 1000;
    QVERIFY2(watch.longestMs() <= deadlineMs + graceMs, qPrintable(QString::number(watch.longestMs())));
}

QTEST_GUILESS_MAIN(TestStatementLimit)
#include "tst_statementlimit.moc"
