/*
 * Drives the real board form against a live database server and breaks that server under it:
 * stopped, halted, killed, its sessions cut, its schema or password changed. The tests share one
 * path: note what the board shows, cause the fault, wait for the error box where one is due, check
 * that the board still shows the old state, undo the fault, then write a new plate to order 5000
 * and wait for it on the first slot. One server serves the whole run, so whatever a test changes
 * on it has to be put back before the next one starts.
 */
#include "AnalogClock.h"
#include "BalloonHint.h"
#include "BoardWatch.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

// Qt Test runs the private slots as tests in this order, with init() and cleanup() around each one
// and around each data row of repairableFaults(). initTestCase() runs once, before them all.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stalledServer();
    void restartsWhileRunning();
    void droppedConnectionsAreNoErrors();
    void serverKilledWhileSending();
    void repairableFaults_data();
    void repairableFaults();

private:
    // Replaces all orders with `orders` new ones, numbered from 5000 and with plates from P000.
    // The tests then change order 5000, which stands on the first slot.
    void loadYard(int orders, const QString& status = QStringLiteral("A"));
    // Waits until the board has refreshed successfully with `placa` on its first slot.
    bool waitForPlate(const QString& placa, int timeoutMs);
    QString firstPlate() const { return m_form->slotButton(0)->text(); }

    // The test's own connection, separate from the board's. stalledServer() destroys and reopens
    // it, so no reference to it may be kept across that test.
    std::unique_ptr<TestDatabase> m_db;
    // Null outside a test: init() fills it and cleanup() empties it.
    std::unique_ptr<TForm1> m_form;
};

void TestFaults::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions, so a missing server gives one
    // clear message.
    if (!TestDatabase::available() || qEnvironmentVariable("SARTELO_TEST_SERVER_DIR").isEmpty())
        QFAIL("no test server: run the tests through scripts/test.sh");
    ensureTahoma();
    m_db = std::make_unique<TestDatabase>();
    m_db->createOrderDatabase();
}

void TestFaults::init()
{
    // The statements in loadYard() name their tables without a database, so one must be selected
    // first.
    m_db->exec(QStringLiteral("USE tolmara"));
    loadYard(30);
    QVERIFY(showBoardAfterFirstTick(m_form, TestDatabase::boardSettings()));
    // A precondition of every test: order 5000 is on slot 0, where firstPlate() reads.
    QCOMPARE(firstPlate(), QStringLiteral("P000"));
}

void TestFaults::cleanup()
{
    // The form goes first, so that none of its timers or boxes outlives the test and the count
    // below finds zero.
    m_form.reset();
    // If stalledServer() failed between STOP and CONT, the server would still be frozen and the
    // next init() would hang on it. Continuing a running process does nothing.
    TestDatabase::signalServer(QStringLiteral("CONT"));
    QCOMPARE(LoopWatch::openBoxes(), 0);
}

void TestFaults::loadYard(int orders, const QString& status)
{
    m_db->clearOrders();
    // The orders refer to client 1 and currency 1, so these two rows exist even when no orders are
    // asked for.
    m_db->execAll({QStringLiteral("INSERT INTO cadcliente VALUES (1, 'Oficina Teste')"),
                   QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real')")});
    // An INSERT without any values would be a syntax error. serverKilledWhileSending() asks for
    // zero orders and then adds its own.
    if (orders == 0)
        return;
    QStringList values;
    for (int i = 0; i < orders; ++i) {
        // For i = 7 this gives order 5007, sequence 8, plate P007 and value 107.
        values << QStringLiteral("(%1, %2, 1, 1, '%3', 'S', 'I', 'P%4', 'Fiat', 'Uno', %5)")
                      .arg(5000 + i)
                      .arg(i + 1)
                      .arg(status)
                      .arg(i, 3, 10, QLatin1Char('0'))
                      .arg(100 + i);
    }
    m_db->exec(QStringLiteral("INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, tipopedido, "
                              "placa, marca, modelo, vlliquido) VALUES ") +
               values.join(QStringLiteral(", ")));
}

bool TestFaults::waitForPlate(const QString& placa, int timeoutMs)
{
    // qWaitFor() keeps the event loop turning, so the form's timer goes on refreshing meanwhile.
    // It returns at once if the plate is already there, so callers must wait for one the board has
    // not shown yet.
    return QTest::qWaitFor([&] { return firstPlate() == placa && !m_form->errorBox(); }, timeoutMs);
}

void TestFaults::stalledServer()
{
    // A server that stops answering (here SIGSTOP) for 20 s, while the board runs on its own timers.
    TSlotButton* painted = m_form->slotButton(0);
    const QStringList before = boardState(*m_form);
    LoopWatch watch;
    // A stopped process keeps its sockets open: the board gets neither an answer nor a refusal,
    // and only its own time-out can end the wait.
    QVERIFY(TestDatabase::signalServer(QStringLiteral("STOP")));
    QElapsedTimer stalled;
    stalled.start();

    // The clock goes on and a balloon still opens while the refresh waits for the server.
    QSet<QTime> clockTimes;
    bool balloonShown = false;
    while (stalled.elapsed() < 20000) {
        QTest::qWait(250);
        clockTimes.insert(m_form->clock()->time());
        // After 7 s at least one 5-second tick has begun, so the balloon is tried while a refresh
        // is waiting. It is tried again each round until it shows.
        if (!balloonShown && stalled.elapsed() > 7000) {
            QTest::mouseMove(painted, painted->rect().center());
            // Sent directly, so the test does not depend on the hover delay of real tooltips.
            QHelpEvent help(QEvent::ToolTip, painted->rect().center(), painted->mapToGlobal(painted->rect().center()));
            QApplication::sendEvent(painted, &help);
            balloonShown = BalloonHint::current() && BalloonHint::current()->isVisible() &&
                           BalloonHint::current()->lines().size() == 6;
        }
    }
    // A clock that moves every second shows about 20 different times in 20 s; 15 leaves room for a
    // slow machine.
    QVERIFY2(clockTimes.size() >= 15, qPrintable(QString::number(clockTimes.size())));
    QVERIFY(balloonShown);
    // The read time-out has failed the refresh by now: one box, and the board as it was.
    QCOMPARE(LoopWatch::openBoxes(), 1);
    QCOMPARE(boardState(*m_form), before);

    m_db.reset(); // its connection may be stuck behind the stopped server too
    QVERIFY(TestDatabase::signalServer(QStringLiteral("CONT")));
    QElapsedTimer resumed;
    resumed.start();
    QVERIFY2(QTest::qWaitFor([&] { return !m_form->errorBox(); }, 5000 + 16000),
             "the board did not recover after the server resumed");
    // Read before the test reconnects, so that its own login is not counted as the board's
    // recovery.
    const qint64 recovery = resumed.elapsed();
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(QStringLiteral("USE tolmara"));
    // The closed box shows that a refresh succeeded; a new plate shows that later ones read fresh
    // data.
    m_db->exec(QStringLiteral("UPDATE pedido SET placa = 'AFTER01' WHERE numped = 5000"));
    QVERIFY(waitForPlate(QStringLiteral("AFTER01"), 7000));

    QVERIFY2(watch.largestGap() <= 100, qPrintable(QStringLiteral("gap %1 ms").arg(watch.largestGap())));
    QCOMPARE(watch.mostBoxes(), 1);
    figure("stalled server", QStringLiteral("largest gap %1 ms, most boxes %2, recovered %3 ms after resuming")
                                 .arg(watch.largestGap())
                                 .arg(watch.mostBoxes())
                                 .arg(recovery));
}

void TestFaults::restartsWhileRunning()
{
    // 20 clean shutdowns and starts. Ticks come every second here, to keep the test short.
    m_form->timer1()->setInterval(1000);
    LoopWatch watch;
    qint64 slowest = 0;
    for (int round = 1; round <= 20; ++round) {
        // Taken anew each round, because the round before has changed the first plate.
        const QStringList before = boardState(*m_form);
        QVERIFY(TestDatabase::serverCommand(QStringLiteral("halt")));
        QVERIFY2(QTest::qWaitFor([&] { return m_form->errorBox() != nullptr; }, 5000), "no box while down");
        QCOMPARE(boardState(*m_form), before);
        QVERIFY(TestDatabase::serverCommand(QStringLiteral("restart")));
        QElapsedTimer back;
        back.start();
        // A different plate each round (R01 to R20), so that the one left from the round before
        // cannot end the wait early.
        const QString plate = QStringLiteral("R%1").arg(round, 2, 10, QLatin1Char('0'));
        m_db->exec(QStringLiteral("UPDATE pedido SET placa = '%1' WHERE numped = 5000").arg(plate));
        // Two 1-second ticks and a second to spare.
        QVERIFY2(waitForPlate(plate, 2 * 1000 + 1000), qPrintable(QStringLiteral("round %1").arg(round)));
        slowest = std::max(slowest, back.elapsed());
    }
    // The most seen at one time over all 20 rounds: each box must be gone before the next opens.
    QCOMPARE(watch.mostBoxes(), 1);
    QVERIFY2(watch.largestGap() <= 100, qPrintable(QStringLiteral("gap %1 ms").arg(watch.largestGap())));
    figure("20 restarts", QStringLiteral("largest gap %1 ms, most boxes %2, slowest recovery %3 ms after start")
                              .arg(watch.largestGap())
                              .arg(watch.mostBoxes())
                              .arg(slowest));
}

void TestFaults::droppedConnectionsAreNoErrors()
{
    // The server closes idle sessions after 2 s; the board ticks every 5 s, so every tick
    // finds its connection dropped. Then a KILL on top. None of it is worth a box.
    LoopWatch watch;
    m_db->exec(QStringLiteral("SET GLOBAL wait_timeout = 2"));
    m_db->exec(QStringLiteral("SET GLOBAL interactive_timeout = 2"));
    // Runs also when a QVERIFY leaves the function early; otherwise the later tests would get the
    // 2-second limits.
    auto restore = qScopeGuard([this] {
        m_db->exec(QStringLiteral("SET GLOBAL wait_timeout = 28800"));
        m_db->exec(QStringLiteral("SET GLOBAL interactive_timeout = 28800"));
    });
    // Global values apply only to sessions opened afterwards. This session gets its long limit
    // explicitly, since it sits idle for longer than 2 s while waitForPlate() runs.
    m_db->exec(QStringLiteral("SET SESSION wait_timeout = 28800"));
    auto killBoard = [&] {
        m_db->killSessions(QStringLiteral("user = 'root' AND db = 'tolmara'"));
    };
    killBoard(); // its next session takes the short time-out
    for (int round = 1; round <= 3; ++round) {
        const QString plate = QStringLiteral("W%1").arg(round);
        m_db->exec(QStringLiteral("UPDATE pedido SET placa = '%1' WHERE numped = 5000").arg(plate));
        // One 5-second tick and 2 s to spare: the tick that finds its connection gone must itself
        // reconnect and read the plate, not leave that to a later one.
        QVERIFY2(waitForPlate(plate, 5000 + 2000), qPrintable(plate));
    }
    killBoard();
    m_db->exec(QStringLiteral("UPDATE pedido SET placa = 'KILLED1' WHERE numped = 5000"));
    QVERIFY(waitForPlate(QStringLiteral("KILLED1"), 5000 + 2000));
    QCOMPARE(watch.mostBoxes(), 0);
    figure("dropped connections",
           QStringLiteral("largest gap %1 ms, most boxes %2").arg(watch.largestGap()).arg(watch.mostBoxes()));
}

void TestFaults::serverKilledWhileSending()
{
    // A large result: 10,000 orders with long notes, some 40 MB to send.
    loadYard(0);
    // seq_0_to_9999 is MariaDB's built-in sequence table, with one row for each number. Row 0
    // becomes order 5000 with plate L0, the last one order 14999 with plate L9999.
    m_db->exec(QStringLiteral("INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, tipopedido, "
                              "placa, obsinterna, vlliquido) "
                              "SELECT 5000 + seq, seq + 1, 1, 1, 'O', 'S', 'I', CONCAT('L', seq), REPEAT('x', 4000), 1 "
                              "FROM seq_0_to_9999"));
    m_db->exec(QStringLiteral("UPDATE pedido SET placa = 'BIG0001' WHERE numped = 5000"));
    LoopWatch watch;
    QVERIFY(waitForPlate(QStringLiteral("BIG0001"), 7000 + 5000));
    // The gap of a healthy refresh of this size, kept for the report; the reset below makes the
    // later figure cover the kill alone.
    const qint64 bigTickGap = watch.largestGap();
    const QStringList before = boardState(*m_form);
    watch.reset();

    // Kill the server as soon as the board's statement is under way.
    const QString mine = m_db->scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    // Polls the server's process list until a session other than this one is running a query. This
    // session must be left out, as the poll is itself a running query and would always count.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist WHERE "
                                               "command = 'Query' AND id <> %1")
                                    .arg(mine)) != QLatin1String("0");
        },
        7000));
    QVERIFY(TestDatabase::serverCommand(QStringLiteral("kill")));
    QVERIFY2(QTest::qWaitFor([&] { return m_form->errorBox() != nullptr; }, 5000), "no box after the kill");
    // Rows that arrived before the cut must not reach the slots: a refresh shows its whole result
    // or nothing.
    QCOMPARE(boardState(*m_form), before);
    QVERIFY(TestDatabase::serverCommand(QStringLiteral("restart")));
    QElapsedTimer back;
    back.start();
    m_db->exec(QStringLiteral("UPDATE pedido SET placa = 'BIG0002' WHERE numped = 5000"));
    QVERIFY(waitForPlate(QStringLiteral("BIG0002"), 5000 + 3000));
    QCOMPARE(watch.mostBoxes(), 1);
    // The arguments fill the places by number, not by position, so %4, the healthy tick's gap,
    // comes last in the list but second in the text.
    figure("killed while sending", QStringLiteral("largest gap %1 ms (%4 ms during a whole 10,000-row tick), "
                                                  "most boxes %2, recovered %3 ms after start")
                                       .arg(watch.largestGap())
                                       .arg(watch.mostBoxes())
                                       .arg(back.elapsed())
                                       .arg(bigTickGap));
}

// Each row holds the statements that cause a fault, those that reverse it in order, a word the
// box's text must contain, and whether open sessions must be ended for the fault to show.
void TestFaults::repairableFaults_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<QStringList>("repair");
    QTest::addColumn<QString>("named"); // what the box must name
    QTest::addColumn<bool>("killSession");

    QTest::addRow("table missing") << QStringList{"RENAME TABLE pedido TO pedido_old"}
                                   << QStringList{"RENAME TABLE pedido_old TO pedido"} << "pedido" << false;
    QTest::addRow("column renamed") << QStringList{"ALTER TABLE pedido RENAME COLUMN placa TO placa_velha"}
                                    << QStringList{"ALTER TABLE pedido RENAME COLUMN placa_velha TO placa"} << "placa"
                                    << false;
    // This column is in cadmoeda, not in pedido, so the box has to name a column from a second
    // table.
    QTest::addRow("column missing from the statement's table")
        << QStringList{"ALTER TABLE cadmoeda RENAME COLUMN moeda TO nome"}
        << QStringList{"ALTER TABLE cadmoeda RENAME COLUMN nome TO moeda"} << "moeda" << false;
    // The column keeps its name, so only its type can give the fault away.
    QTest::addRow("column of an incompatible type")
        << QStringList{"ALTER TABLE pedido MODIFY vlliquido VARCHAR(20)"}
        << QStringList{"ALTER TABLE pedido MODIFY vlliquido DECIMAL(15,2)"} << "vlliquido" << false;
    // DROP DATABASE deletes the tables inside it, so they are first moved to another database with
    // their rows. The repair has to create the database again before it can move them back.
    QTest::addRow("database missing") << QStringList{"RENAME TABLE tolmara.pedido TO mysql.pedido_away",
                                                     "RENAME TABLE tolmara.cadcliente TO mysql.cadcliente_away",
                                                     "RENAME TABLE tolmara.cadmoeda TO mysql.cadmoeda_away",
                                                     "DROP DATABASE tolmara"}
                                      << QStringList{"CREATE DATABASE tolmara CHARACTER SET utf8mb4",
                                                     "RENAME TABLE mysql.pedido_away TO tolmara.pedido",
                                                     "RENAME TABLE mysql.cadcliente_away TO tolmara.cadcliente",
                                                     "RENAME TABLE mysql.cadmoeda_away TO tolmara.cadmoeda"}
                                      << "tolmara" << true;
    // A password is checked only at login, so a session already open would never notice the
    // change; it has to be ended. repairServer() puts the real password in place of %password%.
    QTest::addRow("password refused") << QStringList{"ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY 'changed-now'"}
                                      << QStringList{"ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '%password%'"}
                                      << "Access denied" << true;
}

void TestFaults::repairableFaults()
{
    QFETCH(QStringList, fault);
    QFETCH(QStringList, repair);
    QFETCH(QString, named);
    QFETCH(bool, killSession);

    m_form->timer1()->setInterval(1000);
    // Needed twice: to restore the account, and to check that the box does not reveal it.
    const QString password = TestDatabase::password();
    const QStringList before = boardState(*m_form);
    LoopWatch watch;
    // The repair is made pass or fail: no later check may find the server as this one left it
    // (a changed password would refuse every one of them).
    bool isRepaired = false;
    const auto repairServer = [&] {
        // Set before the statements run, so that the guard does not start the repair again if one
        // of them throws half-way.
        isRepaired = true;
        // A copy of each statement, since replace() changes the string in place.
        for (QString statement : repair)
            m_db->exec(statement.replace(QStringLiteral("%password%"), password));
        // Dropping a database leaves the session with none selected, and the UPDATE after the
        // repair names its table without one.
        m_db->exec(QStringLiteral("USE tolmara"));
    };
    // Set up before the fault is made, so it also covers a list of fault statements that fails
    // part of the way.
    const auto repairOnFailure = qScopeGuard([&] {
        if (isRepaired)
            return;
        // The guard runs in a destructor, and an exception leaving that would end the whole test
        // program.
        try {
            repairServer();
        } catch (const std::exception& error) {
            qWarning("the server could not be repaired: %s", error.what());
        }
    });
    m_db->execAll(fault);
    if (killSession)
        m_db->killSessions(QStringLiteral("user = 'root' AND command <> 'Daemon'"));

    QVERIFY2(QTest::qWaitFor([&] { return m_form->errorBox() != nullptr; }, 5000), "no box for the fault");
    QTest::qWait(2500); // a few more failing ticks: still one box
    QCOMPARE(LoopWatch::openBoxes(), 1);
    const QString text = m_form->errorBox()->text();
    // The user must learn from the box what is wrong, so the missing or refused thing has to be in
    // its main text, not just in the details.
    QVERIFY2(text.contains(named, Qt::CaseInsensitive), qPrintable(text));
    QVERIFY(!text.contains(password));
    QVERIFY(!m_form->errorBox()->detailedText().contains(password));
    QCOMPARE(boardState(*m_form), before);

    repairServer();
    m_db->exec(QStringLiteral("UPDATE pedido SET placa = 'FIXED01' WHERE numped = 5000"));
    QElapsedTimer repaired;
    repaired.start();
    // At one tick a second this allows about three refreshes, with nobody touching the box.
    QVERIFY2(waitForPlate(QStringLiteral("FIXED01"), 3000), "the board did not recover by itself");
    QCOMPARE(watch.mostBoxes(), 1);
    figure(QTest::currentDataTag(), QStringLiteral("box: \"%1\"; largest gap %2 ms; recovered %3 ms after the repair")
                                        .arg(text)
                                        .arg(watch.largestGap())
                                        .arg(repaired.elapsed()));
}

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
