#include "DatabaseError.h"
#include "FaultProxy.h"
#include "OrderConnection.h"
#include "OrderFetch.h"
#include "OrderFixture.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QMetaEnum>
#include <QTest>
#include <memory>
#include <optional>

// The fetch of the orders alone, without a window: a server that stops answering in each of
// its phases, played by the fault proxy in front of the test server.
class TestOrderFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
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
