// A dead link between the board and a server on another machine: the board runs in a
// network namespace of its own, joined by a veth pair to the server's, and nftables
// drops packets on the board's side. Run through tests/support/tools/netns-pair.sh.

#include "AnalogClock.h"
#include "BalloonHint.h"
#include "BoardWatch.h"
#include "PairedServer.h"
#include "PrivateServer.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Runs a program to its end while the event loop goes on; true when it exited with 0.
bool runToEnd(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    process.write(input);
    process.closeWriteChannel();
    while (process.state() != QProcess::NotRunning) {
        if (!process.waitForFinished(5))
            QCoreApplication::processEvents();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const QString faultTable = QStringLiteral("inet sartelo_fault");

} // namespace

class TestDeadLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linkDropped();
    void answersDroppedMidResult();

private:
    // Loads nftables rules into a table of the test's own, in the board's namespace.
    bool addRules(const QString& chains) const;
    // Adding the table first makes its removal harmless when it is not there.
    bool removeRules() const
    {
        return runToEnd(QStringLiteral("nft"), {QStringLiteral("-f"), QStringLiteral("-")},
                        QStringLiteral("table %1\ndelete table %1\n").arg(faultTable).toUtf8());
    }
    bool loadYard(int orders, int noteBytes) const;
    bool setPlate(const QString& plate) const { return setWatchedPlate(*m_server, plate); }
    QString firstPlate() const { return m_form->slotButton(0)->text(); }
    bool waitForPlate(const QString& plate, int timeoutMs) const
    {
        return QTest::qWaitFor([&] { return firstPlate() == plate && !m_form->errorBox(); }, timeoutMs);
    }

    QString m_serverAddress;
    std::unique_ptr<PrivateServer> m_server;
    QString m_optionFile;
    std::unique_ptr<TForm1> m_form;
};

void TestDeadLink::initTestCase()
{
    const NamespacePair pair;
    m_serverAddress = pair.serverAddress;
    if (!pair.isSet())
        QFAIL("no network namespaces: run this test through tests/support/tools/netns-pair.sh");
    ensureTahoma();
    // The board logs in from its own address, with an account that may only read.
    m_server = std::make_unique<PrivateServer>();
    const QString password = QStringLiteral("b-") + m_server->password();
    QVERIFY2(startPairedServer(*m_server, pair, password), "the server in its namespace did not start");
    m_optionFile = m_server->writeOptionFile(
        QStringLiteral("my.cnf"),
        QStringLiteral("[sartelo]\nhost=%1\nuser=sartelo_board\npassword=%2\n").arg(m_serverAddress, password));
}

void TestDeadLink::init()
{
    QVERIFY(removeRules());
    QVERIFY(loadYard(30, 0));
    QVERIFY(showBoardAfterFirstTick(m_form, PrivateServer::boardSettings(m_optionFile)));
    QCOMPARE(firstPlate(), QStringLiteral("P000"));
}

void TestDeadLink::cleanup()
{
    m_form.reset();
    QVERIFY(removeRules());
    QCOMPARE(LoopWatch::openBoxes(), 0);
}

bool TestDeadLink::addRules(const QString& chains) const
{
    return runToEnd(QStringLiteral("nft"), {QStringLiteral("-f"), QStringLiteral("-")},
                    QStringLiteral("table %1 {\n%2\n}\n").arg(faultTable, chains).toUtf8());
}

bool TestDeadLink::loadYard(int orders, int noteBytes) const
{
    return m_server->sql(
        QStringLiteral("USE tolmara; DELETE FROM pedido;"
                       "INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, "
                       "tipopedido, placa, obsinterna, vlliquido) "
                       "SELECT 5000 + seq, seq + 1, 1, 1, 'A', 'S', 'I', CONCAT('P', LPAD(seq, 3, '0')), "
                       "REPEAT('x', %2), 100 + seq FROM seq_0_to_%1")
            .arg(orders - 1)
            .arg(noteBytes));
}

void TestDeadLink::linkDropped()
{
    // Every packet between the two namespaces is dropped for 30 s and more: no answer, no
    // refusal. The link comes back late in a reconnect.
    TSlotButton* painted = m_form->slotButton(0);
    const QStringList before = boardState(*m_form);
    LoopWatch watch;
    QVERIFY(addRules(QStringLiteral("chain in { type filter hook input priority 0; ip saddr %1 drop; }\n"
                                    "chain out { type filter hook output priority 0; ip daddr %1 drop; }")
                         .arg(m_serverAddress)));
    QElapsedTimer down;
    down.start();
    QVERIFY(setPlate(QStringLiteral("DEAD001"))); // over the server's own socket

    const FaultView view = watchBoard(*m_form, painted, down, 30000);
    QVERIFY2(view.clockTimes.size() >= 28, qPrintable(QString::number(view.clockTimes.size())));
    QVERIFY(view.balloonShown);
    QCOMPARE(LoopWatch::openBoxes(), 1);
    const QString text = m_form->errorBox()->text();
    // Not before the read time-out of the first refresh that met the dead link.
    const ConnectionSettings settings;
    QVERIFY2(view.boxAfter >= qint64(settings.readTimeoutSeconds) * 1000 - 200,
             qPrintable(QString::number(view.boxAfter)));
    QCOMPARE(boardState(*m_form), before);

    // The link comes back late in a reconnect.
    FaultEnd end;
    endFaultLateInReconnect(
        *m_form, down, view.boxAfter, watch, [&] { return removeRules(); },
        [&] { return firstPlate() == QLatin1String("DEAD001"); }, end);
    if (QTest::currentTestFailed())
        return;
    figure("link dropped", QStringLiteral("largest gap %1 ms, most boxes %2, box \"%3\" %4 ms after the drop, "
                                          "clock showed %5 times in 30 s, link back %6 ms after the drop, "
                                          "recovered %7 ms after that")
                               .arg(watch.largestGap())
                               .arg(watch.mostBoxes())
                               .arg(text)
                               .arg(view.boxAfter)
                               .arg(view.clockTimes.size())
                               .arg(end.endedAfter)
                               .arg(end.recovery));
}

void TestDeadLink::answersDroppedMidResult()
{
    // A large result (10,000 orders with 4,000-byte notes, some 40 MB); then the server's
    // answers on any connection the board opens from now on are dropped once it has sent
    // 1 MB on it, that is within the first result.
    QVERIFY(loadYard(10000, 4000));
    QVERIFY(setPlate(QStringLiteral("BIG0001")));
    QVERIFY(waitForPlate(QStringLiteral("BIG0001"), 15000));
    // The refresh's own time with these 40 MB, while nothing is wrong.
    QSignalSpy refreshed(m_form.get(), &TForm1::refreshed);
    QElapsedTimer refresh;
    refresh.start();
    m_form->Timer1Timer();
    QVERIFY(refreshed.wait(15000));
    const qint64 refreshMs = refresh.elapsed();
    const QStringList before = boardState(*m_form);
    LoopWatch watch;
    QVERIFY(addRules(QStringLiteral("chain out { type filter hook output priority 0; ct state new ip daddr %1 "
                                    "ct mark set 1; }\n"
                                    "chain in { type filter hook input priority 0; ct mark 1 ip saddr %1 "
                                    "ct reply bytes > 1000000 counter drop; }")
                         .arg(m_serverAddress)));
    // The board's session ends, so its next refresh opens a new connection and meets the rule.
    QVERIFY(m_server->killBoardSessions());
    QElapsedTimer cut;
    cut.start();
    QVERIFY2(QTest::qWaitFor([&] { return m_form->errorBox() != nullptr; }, 5000 + 12000),
             "no box for the answers that stopped");
    const qint64 boxAfter = cut.elapsed();
    const QString text = m_form->errorBox()->text();
    QTest::qWait(6000); // another failing tick: still the one box
    QCOMPARE(LoopWatch::openBoxes(), 1);
    QCOMPARE(boardState(*m_form), before);

    // The rule did drop answers: the cut came within the result, not before it.
    QProcess list;
    list.start(QStringLiteral("nft"), {QStringLiteral("list"), QStringLiteral("table"), QStringLiteral("inet"),
                                       QStringLiteral("sartelo_fault")});
    QVERIFY(list.waitForFinished());
    const QString rules = QString::fromUtf8(list.readAllStandardOutput());
    QVERIFY2(rules.contains(QStringLiteral("counter packets")) && !rules.contains(QStringLiteral("counter packets 0 ")),
             qPrintable(rules));

    // The fault itself: the gap until now. The refresh that recovers decodes all 10,000
    // rows at once, which takes longer in a sanitizer build: reported, not bounded here.
    const qint64 faultGap = watch.largestGap();
    QVERIFY2(faultGap <= 100, qPrintable(QStringLiteral("gap %1 ms").arg(faultGap)));
    const int faultBoxes = watch.mostBoxes();
    watch.reset();

    QVERIFY(setPlate(QStringLiteral("BIG0002")));
    QVERIFY(removeRules());
    QElapsedTimer back;
    back.start();
    QVERIFY2(waitForPlate(QStringLiteral("BIG0002"), 30000), "not current again after the answers came back");
    const qint64 recovery = back.elapsed();
    // The refresh under way, whose answers stopped a second before, finishes first: once the
    // server's TCP sends them again (its back-off is still under a second then), with the
    // rows it had asked for before the plate changed. The next one, a tick later, shows it.
    // Two such refreshes, then, and a second for that back-off.
    QVERIFY2(recovery <= recoveryBound(2 * refreshMs + 1000),
             qPrintable(QStringLiteral("%1 ms, a refresh taking %2 ms").arg(recovery).arg(refreshMs)));
    // The box of the fault closes with the refresh that recovers: still the one.
    QVERIFY(watch.mostBoxes() <= 1);
    QCOMPARE(faultBoxes, 1);
    figure("answers dropped mid-result",
           QStringLiteral("largest gap %1 ms (%2 ms in the recovering 10,000-row refresh), most boxes %3, box \"%4\" "
                          "%5 ms after the session ended, recovered %6 ms after the answers came back "
                          "(a refresh of the 40 MB took %7 ms)")
               .arg(faultGap)
               .arg(watch.largestGap())
               .arg(faultBoxes)
               .arg(text)
               .arg(boxAfter)
               .arg(recovery)
               .arg(refreshMs));
}

QTEST_MAIN(TestDeadLink)
#include "tst_deadlink.moc"
