/*
 * Drives BoardRefresh one tick at a time and checks the signals it emits, the board model it
 * leaves behind and the state of its timer. Most tests feed it from a MemoryFetch, whose rows and
 * failures are set by hand; the last two give it connection settings instead, one for the test
 * server and one that cannot be reached. A tick finishes through the event loop, so the tests
 * start it and then wait for `refreshed`, the signal that closes both a success and a failure.
 */
#include "BoardRefresh.h"
#include "DatabaseError.h"
#include "MemoryFetch.h"
#include "OrderFixture.h"
#include "TestDatabase.h"

#include <QDateTime>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Every signal of the refresh, in the order they came.
class SignalLog : public QObject
{
public:
    // The log passes itself as the context object of each connection, so the connections end with
    // it. The tests declare it after the refresh, which means it is destroyed first and no lambda
    // can write to a dead list.
    explicit SignalLog(BoardRefresh& refresh)
    {
        connect(&refresh, &BoardRefresh::yardChanged, this, [this] { lines << QStringLiteral("yardChanged"); });
        connect(&refresh, &BoardRefresh::refreshFailed, this,
                [this](const DatabaseError& error) { lines << QStringLiteral("refreshFailed ") + error.message(); });
        connect(&refresh, &BoardRefresh::recovered, this, [this] { lines << QStringLiteral("recovered"); });
        connect(&refresh, &BoardRefresh::refreshed, this, [this](bool succeeded) {
            lines << (succeeded ? QStringLiteral("refreshed true") : QStringLiteral("refreshed false"));
        });
    }

    // Hands over the lines and leaves the list empty, so each call returns just the signals since
    // the previous one.
    QStringList take() { return std::exchange(lines, {}); }

private:
    QStringList lines;
};

// Runs one refresh to its `refreshed`; false when it did not come in time.
bool runTick(BoardRefresh& refresh, int timeoutMs = 5000)
{
    // The spy must exist before the tick starts: a `refreshed` emitted during the Timer1Timer()
    // call itself would otherwise be missed, and the wait would run to its timeout. That case is
    // why isEmpty() is looked at before waiting.
    QSignalSpy refreshed(&refresh, &BoardRefresh::refreshed);
    refresh.Timer1Timer();
    return !refreshed.isEmpty() || refreshed.wait(timeoutMs);
}

// The message is repeated in the failure row of signalsOfEachTick_data, so the two texts must
// change together.
const DatabaseError lostServer(DatabaseError::Kind::Connection, QStringLiteral("Lost connection to server"), 2013);

} // namespace

class TestBoardRefresh : public QObject
{
    Q_OBJECT

private slots:
    void signalsOfEachTick_data();
    void signalsOfEachTick();
    void failureKeepsTheModel();
    void timer1AndItsInterval();
    void aTickAskedForWhileOneRunsDoesNotStart();
    void refreshesFromTheServer();
    void unreachableServerFailsTheOpen();
};

// Qt Test calls this before signalsOfEachTick and runs that function once per row. Both lists in a
// row need the same length, since they are read by the same index.
void TestBoardRefresh::signalsOfEachTick_data()
{
    // How each tick's fetch ends (true: with the rows), and what the refresh then says.
    QTest::addColumn<QList<bool>>("outcomes");
    QTest::addColumn<QList<QStringList>>("expected");
    const QStringList success{"yardChanged", "refreshed true"};
    const QStringList failure{"refreshFailed Lost connection to server", "refreshed false"};
    const QStringList recovery{"yardChanged", "recovered", "refreshed true"};
    QTest::addRow("successes only") << QList<bool>{true, true} << QList<QStringList>{success, success};
    // `recovered` belongs to the first success after a failure, however many failures came before:
    // ticks 2 and 3 fail, tick 4 says `recovered`, and tick 5 is a plain success again.
    QTest::addRow("a failure, then recovered once") << QList<bool>{true, false, false, true, true}
                                                    << QList<QStringList>{success, failure, failure, recovery, success};
    QTest::addRow("failing from the first") << QList<bool>{false, true} << QList<QStringList>{failure, recovery};
}

void TestBoardRefresh::signalsOfEachTick()
{
    QFETCH(QList<bool>, outcomes);
    QFETCH(QList<QStringList>, expected);

    MemoryFetch fetch({orderRow(7001, QStringLiteral("A"), QStringLiteral("BRA2E19"))});
    BoardRefresh refresh(fetch);
    SignalLog log(refresh);
    QVERIFY(!refresh.isStale());
    QVERIFY(!refresh.lastRefresh());
    // One refresh lives through the whole row, so each tick starts from the state the previous one
    // left; that is what makes `recovered` testable.
    for (int k = 0; k < outcomes.size(); ++k) {
        // A failure is asked for anew before each failing tick, as it covers one fetch only.
        if (!outcomes[k])
            fetch.failNextFetch(lostServer);
        // Taken before the tick, so that the new time can be bracketed between this moment and the
        // one after it.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const std::optional<QDateTime> lastBefore = refresh.lastRefresh();
        QVERIFY(runTick(refresh));
        QCOMPARE(log.take(), expected[k]);
        QCOMPARE(refresh.isStale(), !outcomes[k]);
        if (outcomes[k]) {
            QVERIFY(refresh.lastRefresh());
            QCOMPARE(refresh.lastRefresh()->timeSpec(), Qt::UTC);
            QVERIFY(*refresh.lastRefresh() >= before && *refresh.lastRefresh() <= QDateTime::currentDateTimeUtc());
        } else {
            // A failure leaves the time of the last success alone. In the row that fails from the
            // first tick, both sides are still empty.
            QCOMPARE(refresh.lastRefresh(), lastBefore);
        }
    }
}

void TestBoardRefresh::failureKeepsTheModel()
{
    MemoryFetch fetch({orderRow(7001, QStringLiteral("O"), QStringLiteral("BRA2E19"))});
    BoardRefresh refresh(fetch);
    refresh.resetNumberedSlots();
    QVERIFY(runTick(refresh));
    QCOMPARE(refresh.model().slot(0).Tag, 7001);
    QCOMPARE(refresh.model().slot(0).Caption, QStringLiteral("BRA2E19"));
    QCOMPARE(refresh.model().counters().lblQtAprovacao, QStringLiteral("01"));

    // The yard changes, but the fetch fails: the model keeps what the last success gave it.
    fetch.cursor().setRows({orderRow(7002, QStringLiteral("R"), QStringLiteral("RIO4F23"))});
    fetch.failNextFetch(lostServer);
    QVERIFY(runTick(refresh));
    QCOMPARE(refresh.model().slot(0).Tag, 7001);
    QCOMPARE(refresh.model().slot(0).Caption, QStringLiteral("BRA2E19"));
    QCOMPARE(refresh.model().counters().lblQtAprovacao, QStringLiteral("01"));
    // The new row has status R, which would make this "01" had the failed fetch reached the model.
    QCOMPARE(refresh.model().counters().lblQtAguardando, QStringLiteral("00"));

    // No failure is set this time, so the rows given before the failed tick arrive now: order 7001
    // leaves slot 0 to 7002, and the count moves from one label to the other.
    QVERIFY(runTick(refresh));
    QCOMPARE(refresh.model().slot(0).Tag, 7002);
    QCOMPARE(refresh.model().slot(0).Caption, QStringLiteral("RIO4F23"));
    QCOMPARE(refresh.model().counters().lblQtAprovacao, QStringLiteral("00"));
    QCOMPARE(refresh.model().counters().lblQtAguardando, QStringLiteral("01"));
    // And the rows are not held once the tick has ended.
    QCOMPARE(fetch.cursor().recordCount(), 0);
}

void TestBoardRefresh::timer1AndItsInterval()
{
    MemoryFetch fetch;
    BoardRefresh refresh(fetch);
    QTimer* timer = refresh.timer1();
    QCOMPARE(timer->objectName(), QStringLiteral("Timer1"));
    QCOMPARE(refresh.interval(), 5000);
    QCOMPARE(timer->interval(), 5000);
    // Off until the start-up switches it on.
    QVERIFY(!timer->isActive());
    refresh.start();
    QVERIFY(timer->isActive());

    // Its own ticks refresh, one an interval, each with the timer off while it runs.
    refresh.setInterval(20);
    QCOMPARE(timer->interval(), 20);
    QCOMPARE(refresh.interval(), 20);
    refresh.start();
    int ticks = 0;
    bool offMeanwhile = true;
    // yardChanged comes before `refreshed`, so this samples the timer while the tick is still
    // under way. One active sample turns the flag false for good.
    connect(&refresh, &BoardRefresh::yardChanged, this, [&] { offMeanwhile = offMeanwhile && !timer->isActive(); });
    connect(&refresh, &BoardRefresh::refreshed, this, [&] { ++ticks; });
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);
    QVERIFY(offMeanwhile);
    // Each fetch must have led to exactly one `refreshed`.
    QCOMPARE(fetch.fetches(), ticks);
    QVERIFY(timer->isActive());
}

void TestBoardRefresh::aTickAskedForWhileOneRunsDoesNotStart()
{
    MemoryFetch fetch({orderRow(7001, QStringLiteral("A"))});
    BoardRefresh refresh(fetch);
    QSignalSpy refreshed(&refresh, &BoardRefresh::refreshed);
    refresh.Timer1Timer();
    // The fetch is still running when Timer1Timer() returns, so the second call below really does
    // overlap the first.
    QVERIFY(fetch.isBusy());
    QVERIFY(!refresh.timer1()->isActive());
    refresh.Timer1Timer();
    QVERIFY(refreshed.wait(5000));
    // Gives a wrongly started second tick time to show up. The interval is still the default 5000
    // ms, so the timer itself cannot add a tick in these 20 ms.
    QTest::qWait(20);
    QCOMPARE(fetch.fetches(), 1);
    QCOMPARE(refreshed.size(), 1);
    // The end of a tick switches the timer on, even though start() was never called here.
    QVERIFY(refresh.timer1()->isActive());
}

void TestBoardRefresh::refreshesFromTheServer()
{
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    TestDatabase db;
    db.createOrderDatabase();
    db.clearOrders();
    db.execAll({QStringLiteral("INSERT INTO cadcliente VALUES (1, 'João da Silva')"),
                QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real')")});
    // The status is given as SQL text, hence the quotes inside the string.
    insertOrder(db, {.numped = 4001, .sequencia = 1, .status = QStringLiteral("'R'")});

    BoardRefresh refresh(TestDatabase::boardSettings());
    SignalLog log(refresh);
    refresh.open();
    QVERIFY(runTick(refresh, 30000));
    QCOMPARE(log.take(), (QStringList{"yardChanged", "refreshed true"}));
    QCOMPARE(refresh.model().slot(0).Tag, 4001);
    QCOMPARE(refresh.model().counters().lblQtAguardando, QStringLiteral("01"));
    // The single order takes one of 105 bays.
    QCOMPARE(refresh.model().counters().lblQtLivre, QStringLiteral("104"));

    // The table goes away and comes back: one failure, then the board is live again.
    db.exec(QStringLiteral("RENAME TABLE tolmara.pedido TO tolmara.pedido_away"));
    // The outcome is kept rather than verified at once: a failing QVERIFY returns from the
    // function, and the table would then stay renamed.
    const bool failed = runTick(refresh, 30000);
    db.exec(QStringLiteral("RENAME TABLE tolmara.pedido_away TO tolmara.pedido"));
    QVERIFY(failed);
    const QStringList failure = log.take();
    QCOMPARE(failure.size(), 2);
    QVERIFY2(failure[0].startsWith(QStringLiteral("refreshFailed ")) && failure[0].contains(QStringLiteral("pedido")),
             qPrintable(failure[0]));
    QCOMPARE(failure[1], QStringLiteral("refreshed false"));
    QVERIFY(refresh.isStale());
    QVERIFY(runTick(refresh, 30000));
    QCOMPARE(log.take(), (QStringList{"yardChanged", "recovered", "refreshed true"}));
    QVERIFY(!refresh.isStale());
}

void TestBoardRefresh::unreachableServerFailsTheOpen()
{
    QTemporaryDir dir;
    // The directory is declared before the refresh, so it still exists until the refresh is gone.
    const std::optional<ConnectionSettings> settings = TestDatabase::unreachableSettings(dir.path());
    QVERIFY(settings);
    BoardRefresh refresh(*settings);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, refresh.open());
    // An open that throws must not leave the timer ticking.
    QVERIFY(!refresh.timer1()->isActive());
}

// The event loop is needed for timers and waits, but no window is shown, so a core application
// without a display is enough.
QTEST_GUILESS_MAIN(TestBoardRefresh)
#include "tst_boardrefresh.moc"
