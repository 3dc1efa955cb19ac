#include "DatabaseError.h"
#include "FaultProxy.h"
#include "OrderConnection.h"
#include "OrderFetch.h"
#include "OrderFixture.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaEnum>
#include <QTest>
#include <memory>
#include <mysql.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <thread>

// The fetch of the orders alone, without a window: a server that stops answering in each of
// its phases, played by the fault proxy in front of the test server.
class TestOrderFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectThatCannotStartEndsFromTheLoop();
    void lostConnectionFoundAtOnceIsToldFromTheLoop();
    void movesCanMoveRefusesFailTheFetch();
    void deadlineInEachPhase_data();
    void deadlineInEachPhase();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestOrderFetch::initTestCase()
{
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    m_db = std::make_unique<TestDatabase>();
    m_db->createOrderDatabase();
    m_db->execAll({QStringLiteral("INSERT INTO cadcliente VALUES (1, 'Maria Aparecida')"),
                   QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real')")});
    for (int i = 1; i <= 10; ++i)
        insertOrder(*m_db, {.numped = 500 + i, .sequencia = i});
}

void TestOrderFetch::connectThatCannotStartEndsFromTheLoop()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer maps its own memory all the time: the address space cannot be capped here");
#endif
    if (qEnvironmentVariableIsSet("SARTELO_TEST_EMULATOR"))
        QSKIP("Under qemu-user the address space is the emulator's, which maps its own memory for the "
              "program's threads: it cannot be capped for the program alone");
    OrderConnection connection(TestDatabase::boardSettings());
    OrderFetch fetch(connection);
    QStringList told;
    connect(&fetch, &OrderSource::failed, this, [&](const DatabaseError& error) { told << error.message(); });
    connect(&fetch, &OrderSource::fetched, this, [&] { told << QStringLiteral("fetched"); });

    // The address space capped a little above what the process holds, for the connect's
    // thread to find no room for its stack: the connect fails before anything is sent. The
    // stack of a connect thread that ended is kept for the next one, until a thread that
    // is waited for takes it and lets it go with itself (the test keeps no stacks: see
    // its CMakeLists.txt).
    std::thread([] {}).join();
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_AS, &before) == 0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    const rlim_t held = statm.readAll().split(' ').first().toULongLong() * rlim_t(getpagesize());
    rlimit capped = before;
    capped.rlim_cur = held + 2 * 1024 * 1024;
    QVERIFY(setrlimit(RLIMIT_AS, &capped) == 0);
    fetch.start();
    const bool busy = fetch.isBusy();
    const QStringList toldInStart = told;
    QVERIFY(setrlimit(RLIMIT_AS, &before) == 0);

    QVERIFY(busy);
    QCOMPARE(toldInStart, QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 1000);
    // No room for the connect's thread (the C library's words), or for its handle (the board's).
    QVERIFY2(told.first().contains(QStringLiteral("Resource temporarily unavailable")) ||
                 told.first().contains(QStringLiteral("Out of memory")),
             qPrintable(told.first()));
    QCOMPARE(fetch.phase(), OrderFetch::Phase::Done);
    QVERIFY(!connection.isConnecting());

    // Room again: the same fetch connects and brings the rows.
    fetch.start();
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 10000);
    QCOMPARE(told.last(), QStringLiteral("fetched"));
    QCOMPARE(fetch.result().recordCount(), 10);
}

void TestOrderFetch::lostConnectionFoundAtOnceIsToldFromTheLoop()
{
    OrderConnection connection(TestDatabase::boardSettings());
    connection.open();
    // The server ends the board's session, and its end has reached the board's socket: the
    // statement's first step finds the connection gone at once, without waiting for anything.
    m_db->exec(QStringLiteral("KILL %1").arg(connection.sessionId()));
    pollfd closed{.fd = int(mysql_get_socket(connection.handle())), .events = POLLIN, .revents = 0};
    QCOMPARE(poll(&closed, 1, 5000), 1);

    OrderFetch fetch(connection);
    QStringList seen;
    connect(&fetch, &OrderFetch::phaseChanged, this, [&](OrderFetch::Phase phase) {
        seen << QLatin1String(QMetaEnum::fromType<OrderFetch::Phase>().valueToKey(int(phase)));
    });
    int fetched = 0;
    connect(&fetch, &OrderSource::fetched, this, [&] { ++fetched; });
    fetch.start();
    // What start() did before it returned: sent, and nothing learnt of it yet.
    QCOMPARE(seen, QStringList{QStringLiteral("Sending")});
    QTRY_COMPARE_WITH_TIMEOUT(fetched, 1, 10000);
    QCOMPARE(seen, (QStringList{"Sending", "Connecting", "Sending", "Storing", "Done"}));
    QCOMPARE(fetch.result().recordCount(), 10);
}

void TestOrderFetch::movesCanMoveRefusesFailTheFetch()
{
    // A fetch held in its connect: the proxy takes connections and passes nothing on.
    FaultProxy proxy;
    QVERIFY(proxy.isRunning());
    QVERIFY(proxy.command(QStringLiteral("hold")));
    ConnectionSettings settings = proxy.boardSettings();
    settings.answerDeadlineSeconds = 1;
    OrderConnection connection(settings);
    OrderFetch fetch(connection);
    QStringList seen;
    connect(&fetch, &OrderFetch::phaseChanged, this, [&](OrderFetch::Phase phase) {
        seen << QLatin1String(QMetaEnum::fromType<OrderFetch::Phase>().valueToKey(int(phase)));
    });
    QStringList told;
    connect(&fetch, &OrderSource::failed, this, [&](const DatabaseError& error) { told << error.message(); });
    connect(&fetch, &OrderSource::fetched, this, [&] { told << QStringLiteral("fetched"); });
    fetch.start();
    QCOMPARE(fetch.phase(), OrderFetch::Phase::Connecting);

    // Storing with no answer to store: a fault of the fetch's own code, in whatever build.
    QTest::ignoreMessage(QtCriticalMsg, "Sartelo: the fetch of the orders was to move from Connecting to Storing, "
                                        "which it never does; it is given up");
    fetch.moveTo(OrderFetch::Phase::Storing);
    QCOMPARE(seen, (QStringList{"Connecting", "Done"}));
    QCOMPARE(told, QStringList{QStringLiteral("The board's fetch of the orders went wrong and was given up: it was "
                                              "to move from the phase Connecting to Storing. The next refresh "
                                              "connects anew.")});
    QVERIFY(!fetch.isBusy());
    QVERIFY(!connection.isConnecting());
    QVERIFY(!connection.isOpen());

    // An ended fetch is not ended twice: told on standard error, and nothing else happens,
    // neither now nor at the deadline the failed fetch no longer has.
    QTest::ignoreMessage(QtCriticalMsg, "Sartelo: the fetch of the orders was to move from Done to Done, "
                                        "which it never does; it is given up");
    fetch.moveTo(OrderFetch::Phase::Done);
    QTest::qWait(1500);
    QCOMPARE(told.size(), 1);
    QCOMPARE(seen.size(), 2);

    // The next fetch starts afresh and brings the rows.
    QVERIFY(proxy.command(QStringLiteral("pass")));
    fetch.start();
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 10000);
    QCOMPARE(told.last(), QStringLiteral("fetched"));
}

void TestOrderFetch::deadlineInEachPhase_data()
{
    QTest::addColumn<QString>("fault");        // the proxy's command before the fetch starts
    QTest::addColumn<bool>("connectedBefore"); // whether the fetch starts on an open connection
    QTest::addColumn<QStringList>("phases");   // the phases the fetch goes through

    QTest::addRow("while connecting: connects that never end") << "hold" << false << QStringList{"Connecting", "Done"};
    QTest::addRow("while sending: no answer to the statement") << "silent" << true << QStringList{"Sending", "Done"};
    // The answer's head and its 19 column definitions come (21 packets with an EOF after
    // them, 20 without), and a row or two of the ten: then nothing.
    QTest::addRow("while storing: the rows stop coming")
        << "stall 23" << true << QStringList{"Sending", "Storing", "Done"};
}

void TestOrderFetch::deadlineInEachPhase()
{
    QFETCH(QString, fault);
    QFETCH(bool, connectedBefore);
    QFETCH(QStringList, phases);

    FaultProxy proxy;
    QVERIFY(proxy.isRunning());
    ConnectionSettings settings = proxy.boardSettings();
    settings.answerDeadlineSeconds = 2;
    OrderConnection connection(settings);
    if (connectedBefore)
        connection.open();
    OrderFetch fetch(connection);
    QStringList seen;
    connect(&fetch, &OrderFetch::phaseChanged, this, [&](OrderFetch::Phase phase) {
        seen << QLatin1String(QMetaEnum::fromType<OrderFetch::Phase>().valueToKey(int(phase)));
    });
    std::optional<DatabaseError> failure;
    connect(&fetch, &OrderSource::failed, this, [&](const DatabaseError& error) { failure = error; });
    int fetched = 0;
    int unreached = 0;
    connect(&fetch, &OrderSource::fetched, this, [&] { ++fetched; });
    connect(&fetch, &OrderSource::unreached, this, [&] { ++unreached; });
    QVERIFY(proxy.command(fault));

    QElapsedTimer clock;
    clock.start();
    fetch.start();
    QVERIFY(QTest::qWaitFor([&] { return !fetch.isBusy(); }, 2000 + 3000));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(seen, phases);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("The server did not answer within 2 seconds."));
    QVERIFY2(elapsed >= 1900, qPrintable(QString::number(elapsed)));
    QCOMPARE(fetched, 0);
    QCOMPARE(unreached, 0);
    QCOMPARE(fetch.phase(), OrderFetch::Phase::Done);
    QVERIFY(!fetch.result().isOpen());
    // Given up with its connection, whatever the library was waiting for.
    QVERIFY(!connection.isOpen());
    QVERIFY(!connection.isConnecting());

    // The same fetch, once the server answers again, connects anew and brings the rows.
    QVERIFY(proxy.command(QStringLiteral("pass")));
    seen.clear();
    failure.reset();
    fetch.start();
    QVERIFY(QTest::qWaitFor([&] { return !fetch.isBusy(); }, 10000));
    QVERIFY2(!failure, failure ? qPrintable(failure->message()) : "");
    QCOMPARE(seen, (QStringList{"Connecting", "Sending", "Storing", "Done"}));
    QCOMPARE(fetched, 1);
    QCOMPARE(fetch.result().recordCount(), 10);
}

QTEST_GUILESS_MAIN(TestOrderFetch)
#include "tst_orderfetch.moc"
