#include "BoardServers.h"
#include "BuildProgram.h"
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
#include <QSignalSpy>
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
    void limitReadBack_data();
    void limitReadBack();
    void hostListFirstServerDies();
    void balancer_data();
    void balancer();
    void warningLineOnStandardError();
    void serverIgnoresTheLimit();
    void oneStatementAtATime();
    void endedWhereTheServerHasNoLimit();
    void givenUpByItsOwner();
    void linkGone();
    void boardEnded_data();
    void boardEnded();

private:
    // The server for the board that the tests over two servers share as their second, and the
    // first of the balancer's; each started once, when first asked for. Null if it did not start.
    PrivateServer* boardServer(std::unique_ptr<PrivateServer>& server);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<PrivateServer> m_first;
    std::unique_ptr<PrivateServer> m_second;
    std::unique_ptr<PrivateServer> m_fake; // one that claims to be MySQL 5.7, and takes no limit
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

PrivateServer* TestStatementLimit::boardServer(std::unique_ptr<PrivateServer>& server)
{
    if (!server) {
        server = std::make_unique<PrivateServer>();
        const QStringList options =
            &server == &m_fake ? QStringList{QStringLiteral("--version=5.7.44-fake")} : QStringList();
        if (!server->start(options) || !setUpBoardServer(*server))
            return nullptr;
    }
    return server->isRunning() ? server.get() : nullptr;
}

void TestStatementLimit::cleanupTestCase()
{
    m_first.reset();
    m_second.reset();
    m_fake.reset();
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

void TestStatementLimit::limitReadBack_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<QByteArray>("value"); // as the server answers the query
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<bool>("holds");

    const QByteArray mariadb("SELECT @@SESSION.max_statement_time");
    const QByteArray mysql("SELECT @@SESSION.max_execution_time");
    QTest::addRow("MariaDB, taken") << QByteArray("10.11.19-MariaDB") << 2u << QByteArray("2.000000") << mariadb
                                    << true;
    QTest::addRow("MariaDB, left at none")
        << QByteArray("10.11.19-MariaDB") << 2u << QByteArray("0.000000") << mariadb << false;
    QTest::addRow("MariaDB, another limit")
        << QByteArray("10.11.19-MariaDB") << 10u << QByteArray("2.000000") << mariadb << false;
    QTest::addRow("MariaDB, no answer") << QByteArray("10.11.19-MariaDB") << 2u << QByteArray() << mariadb << false;
    QTest::addRow("MySQL, taken") << QByteArray("8.0.36") << 2u << QByteArray("2000") << mysql << true;
    QTest::addRow("MySQL, in seconds") << QByteArray("8.0.36") << 2u << QByteArray("2") << mysql << false;
    QTest::addRow("MySQL, left at none") << QByteArray("5.7.44-log") << 2u << QByteArray("0") << mysql << false;
    QTest::addRow("a server with no limit")
        << QByteArray("5.6.51") << 2u << QByteArray("2000") << QByteArray() << false;
}

void TestStatementLimit::limitReadBack()
{
    QFETCH(QByteArray, version);
    QFETCH(uint, seconds);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, query);
    QFETCH(bool, holds);
    QCOMPARE(statementLimitQuery(version), query);
    QCOMPARE(statementLimitHolds(version, seconds, value), holds);
}

void TestStatementLimit::hostListFirstServerDies()
{
    // The board's option file names two servers. The first dies while the board's statement
    // runs there; the board's kill then reaches the second, where another account's statement
    // runs under the same connection id. That one is none of the board's: it runs on.
    PrivateServer a;
    QVERIFY(a.start({}) && setUpBoardServer(a));
    const PrivateServer* const second = boardServer(m_second);
    QVERIFY(second);
    const PrivateServer& b = *second;
    QVERIFY(useUpIdsPast(a, b));
    const QString options = a.writeOptionFile(
        QStringLiteral("board.cnf"), QStringLiteral("host=127.0.0.1:%1,127.0.0.1:%2\nuser=board_all\npassword=%3\n")
                                         .arg(a.port(), b.port(), QString::fromLatin1(boardServerPassword())));
    ProcessListWatch watch(a.writeOptionFile(QStringLiteral("root.cnf")));
    QVERIFY(watch.isWatching());
    ConnectionSettings settings = PrivateServer::boardSettings(options);
    settings.answerDeadlineSeconds = 10;
    auto connection = std::make_unique<OrderConnection>(settings);
    auto fetch = std::make_unique<OrderFetch>(*connection);
    std::optional<DatabaseError> failure;
    connect(fetch.get(), &OrderSource::failed, this, [&](const DatabaseError& error) { failure = error; });
    // The fetch connects by itself: a connection lost under it is not met with a second try.
    fetch->start();
    QVERIFY(watch.waitForRunning(1, 5000));
    const unsigned long id = a.query(QStringLiteral("SELECT id FROM information_schema.processlist "
                                                    "WHERE info LIKE 'select pedido.vlliquido,%'"))
                                 .toULong();
    QVERIFY(id > 0);
    const MysqlHandle other = otherStatementAt(b, id);
    QVERIFY(other);
    QVERIFY(QTest::qWaitFor([&] { return sessionAt(b, id) == QStringLiteral("Query SELECT SLEEP(60)"); }, 3000));

    QVERIFY(a.kill());
    QVERIFY(QTest::qWaitFor([&] { return !fetch->isBusy(); }, 5000));
    QVERIFY(failure);
    // The end of the board waits for its kill.
    QElapsedTimer clock;
    clock.start();
    fetch.reset();
    connection.reset();
    qInfo("the first server gone: the kill ended within %lld ms", clock.elapsed());
    QCOMPARE(sessionAt(b, id), QStringLiteral("Query SELECT SLEEP(60)"));
}

void TestStatementLimit::balancer_data()
{
    QTest::addColumn<QString>("user");
    QTest::addRow("every privilege, as root") << QStringLiteral("board_all");
    // The kill and the limit's read-back need nothing beyond the account's own sessions.
    QTest::addRow("read-only") << QStringLiteral("board_read");
}

void TestStatementLimit::balancer()
{
    // A balancer that hands each new connection to the next of its servers in turn: a, b, a.
    // The board's first statement runs on a, and its kill reaches b, where another account's
    // session has the same id: that session is untouched. The second statement runs on a as
    // well, and its kill reaches a: that one ends there, at once. Neither session has a time
    // limit, so that only the kill can end the statement early.
    QFETCH(QString, user);
    const PrivateServer* const shared = boardServer(m_first);
    const PrivateServer* const second = boardServer(m_second);
    QVERIFY(shared && second);
    const PrivateServer& a = *shared;
    const PrivateServer& b = *second;
    QVERIFY(useUpIdsPast(a, b));
    FaultProxy balancer({a.port(), b.port(), a.port()});
    QVERIFY(balancer.isRunning());
    const QString options =
        a.writeOptionFile(QStringLiteral("board.cnf"), QStringLiteral("host=127.0.0.1\nport=%1\nuser=%2\npassword=%3\n")
                                                           .arg(balancer.port())
                                                           .arg(user, QString::fromLatin1(boardServerPassword())));
    ProcessListWatch watch(a.writeOptionFile(QStringLiteral("root.cnf")));
    QVERIFY(watch.isWatching());
    ConnectionSettings settings = PrivateServer::boardSettings(options);
    settings.answerDeadlineSeconds = deadlineSeconds;
    OrderConnection connection(settings);
    OrderFetch fetch(connection);

    connection.open();
    QVERIFY(connection.session().server.contains(':' + a.port().toLatin1() + ' '));
    const unsigned long first = sessionValue(connection, "SELECT CONNECTION_ID()").toULong();
    QCOMPARE(sessionValue(connection, "SET SESSION max_statement_time = 0"), QByteArray());
    const MysqlHandle other = otherStatementAt(b, first);
    QVERIFY(other);
    QVERIFY(QTest::qWaitFor([&] { return sessionAt(b, first) == QStringLiteral("Query SELECT SLEEP(60)"); }, 3000));
    std::optional<DatabaseError> failure = runFetch(fetch);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("The server did not answer within 2 seconds."));

    // The next connect waits for the kill, which found b, and left it alone.
    connection.open();
    QVERIFY(connection.session().server.contains(':' + a.port().toLatin1() + ' '));
    QCOMPARE(sessionAt(b, first), QStringLiteral("Query SELECT SLEEP(60)"));
    // The first statement runs on on a, where nothing could end it: the test does.
    QVERIFY(a.sql(QStringLiteral("KILL QUERY %1").arg(first)));
    QVERIFY(watch.waitForRunning(0, 2000));

    QCOMPARE(sessionValue(connection, "SET SESSION max_statement_time = 0"), QByteArray());
    watch.reset();
    failure = runFetch(fetch);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("The server did not answer within 2 seconds."));
    QElapsedTimer ended;
    ended.start();
    QVERIFY(watch.waitForRunning(0, 1500));
    qInfo("the kill on the board's own server: its statement gone %lld ms after the deadline", ended.elapsed());
    QVERIFY2(watch.longestMs() <= deadlineSeconds * 1000 + graceMs, qPrintable(QString::number(watch.longestMs())));
}

void TestStatementLimit::warningLineOnStandardError()
{
    // The real program on a server that takes no statement time limit: one warning line on
    // standard error for its connection, however many refreshes run on it.
    const PrivateServer* const fake = boardServer(m_fake);
    QVERIFY(fake);
    QVERIFY(fake->sql(QStringLiteral("UPDATE tolmara.knob SET slow = 0;\n"
                                     "SET GLOBAL log_output = 'TABLE';\nSET GLOBAL general_log = 1;")));
    fake->writeOptionFile(
        QStringLiteral("my.cnf"),
        QStringLiteral("user=board_all\npassword=%1\n").arg(QString::fromLatin1(boardServerPassword())));
    QProcess board;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("MARIADB_HOME"), fake->folder());
    board.setProcessEnvironment(environment);
    startBuildProgram(board, QStringLiteral(SARTELO_PROGRAM), {});
    QVERIFY(board.waitForStarted());
    const QString counts = QStringLiteral(
        "SELECT SUM(command_type = 'Connect'), SUM(argument LIKE 'select pedido.vlliquido,%') FROM mysql.general_log "
        "WHERE thread_id IN (SELECT thread_id FROM mysql.general_log WHERE command_type = 'Connect' "
        "AND CONVERT(argument USING utf8mb4) LIKE 'board_all@%')");
    // Two refreshes, a tick apart.
    const bool refreshed = QTest::qWaitFor([&] { return fake->query(counts) == QStringLiteral("1\t2"); }, 15000);
    board.terminate();
    QVERIFY(board.waitForFinished(5000));
    QVERIFY(fake->sql(QStringLiteral("SET GLOBAL general_log = 0;")));
    const QString errors = QString::fromLocal8Bit(board.readAllStandardError());
    QVERIFY2(refreshed, qPrintable(fake->query(counts) + QLatin1Char('\n') + errors));
    const QStringList warnings =
        errors.split(QLatin1Char('\n')).filter(QStringLiteral("did not take the board's statement time limit"));
    QVERIFY2(warnings.size() == 1, qPrintable(errors));
    qInfo("%s", qPrintable(warnings.first()));
}

void TestStatementLimit::serverIgnoresTheLimit()
{
    // Server a says it is MySQL 5.7, and so takes no max_execution_time; a balancer hands the
    // board's connections to a and b in turn. The board warns once for each connection to a,
    // keeps its deadline, and never runs its statement on a while the one it gave up on (whose
    // kill reached b) still runs there: that tick fails, and the next one goes on to b.
    const PrivateServer* const fake = boardServer(m_fake);
    const PrivateServer* const second = boardServer(m_second);
    QVERIFY(fake && second);
    const PrivateServer& a = *fake;
    const PrivateServer& b = *second;
    QVERIFY(a.sql(QStringLiteral("UPDATE tolmara.knob SET slow = 0")));
    QVERIFY(b.sql(QStringLiteral("UPDATE tolmara.knob SET slow = 0")));
    FaultProxy balancer({a.port(), b.port()});
    QVERIFY(balancer.isRunning());
    const QString options = a.writeOptionFile(QStringLiteral("board.cnf"),
                                              QStringLiteral("host=127.0.0.1\nport=%1\nuser=board_all\npassword=%2\n")
                                                  .arg(balancer.port())
                                                  .arg(QString::fromLatin1(boardServerPassword())));
    ProcessListWatch watch(a.writeOptionFile(QStringLiteral("root.cnf")), 50);
    QVERIFY(watch.isWatching());
    ConnectionSettings settings = PrivateServer::boardSettings(options);
    settings.answerDeadlineSeconds = deadlineSeconds;
    OrderConnection connection(settings);
    OrderFetch fetch(connection);
    QSignalSpy warnings(&fetch, &OrderFetch::warned);

    connection.open();
    QVERIFY(connection.session().server.contains(':' + a.port().toLatin1() + ' '));
    QVERIFY(!connection.session().limitHolds);
    QVERIFY(!runFetch(fetch));
    QVERIFY(!runFetch(fetch));
    QCOMPARE(warnings.count(), 1);
    QVERIFY2(warnings.at(0).at(0).toString().contains(QStringLiteral("did not take the board's statement time limit")),
             qPrintable(warnings.at(0).at(0).toString()));

    QVERIFY(a.sql(QStringLiteral("UPDATE tolmara.knob SET slow = 1")));
    QElapsedTimer clock;
    clock.start();
    std::optional<DatabaseError> failure = runFetch(fetch);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("The server did not answer within 2 seconds."));
    QVERIFY2(clock.elapsed() <= deadlineSeconds * 1000 + 500, qPrintable(QString::number(clock.elapsed())));

    // The next connect reaches a again, where the statement given up on still runs.
    clock.restart();
    failure = runFetch(fetch);
    QCOMPARE(watch.mostRunning(), 1);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("The board's previous statement is still running on the server, "
                                                "which sets it no time limit. The board sends no other until it "
                                                "has ended."));
    QVERIFY2(clock.elapsed() <= deadlineSeconds * 1000 + 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(watch.running(), 1);
    qInfo("the statement given up on still runs: the next refresh there failed after %lld ms", clock.elapsed());

    // The next one reaches b, which takes the limit: no warning for it.
    QVERIFY(!runFetch(fetch));
    QVERIFY(connection.session().server.contains(':' + b.port().toLatin1() + ' '));
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(watch.mostRunning(), 1);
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
    startBuildProgram(board, QStringLiteral(SARTELO_PROGRAM), {});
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
