// The board names its server by host name, and the name server stops answering: the board
// runs on, since no name lookup ever holds up its event loop. It runs in a network
// namespace whose name server is the test's own (tests/support/tools/name-server.py), so it is
// run through tests/support/tools/netns-pair.sh.

#include "AnalogClock.h"
#include "BalloonHint.h"
#include "BoardWatch.h"
#include "OpenBoard.h"
#include "PairedServer.h"
#include "PrivateServer.h"
#include "ProcessLines.h"
#include "Startup.h"
#include "StartupWatch.h"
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
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

const QString serverName = QStringLiteral("servidor");

} // namespace

class TestNameLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void silentNameServerWhileRunning();
    void silentNameServerAtStart();
    void closedDuringLookup();
    void unknownName();

private:
    // Tells the name server "silent" or "answer"; true once it holds it.
    bool nameServer(const QString& command);
    // The name server's next line, once it has come whole; empty if none came in time.
    QByteArray nameServerLine(int timeoutMs);
    bool setPlate(const QString& plate) const { return setWatchedPlate(*m_server, plate); }

    std::unique_ptr<PrivateServer> m_server;
    QProcess m_nameServer;
    QString m_optionFile;
};

void TestNameLookup::initTestCase()
{
    const NamespacePair pair;
    if (!pair.isSet())
        QFAIL("no network namespaces: run this test through tests/support/tools/netns-pair.sh");
    ensureTahoma();
    m_server = std::make_unique<PrivateServer>();
    QVERIFY2(startPairedServer(*m_server, pair, m_server->password()), "the server in its namespace did not start");
    QVERIFY(m_server->sql(QStringLiteral("USE tolmara; INSERT INTO pedido (numped, sequencia, codcli, codmoeda, "
                                         "status, tipoos, tipopedido, placa, vlliquido) "
                                         "VALUES (5000, 1, 1, 1, 'A', 'S', 'I', 'P000', 1)")));
    const QString serverAddress = pair.serverAddress;
    const QString ns = pair.serverNamespace;
    m_optionFile = m_server->writeOptionFile(
        QStringLiteral("my.cnf"), QStringLiteral("[sartelo]\nhost=%1\nuser=sartelo_board\n").arg(serverName));

    m_nameServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_nameServer.start(QStringLiteral("ip"),
                       {QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("python3"),
                        QStringLiteral(SARTELO_TOOLS_DIR "/name-server.py"), serverAddress, serverName, serverAddress});
    QCOMPARE(nameServerLine(10000), QByteArray("READY"));
}

void TestNameLookup::init()
{
    QVERIFY(nameServer(QStringLiteral("answer")));
    QVERIFY(setPlate(QStringLiteral("P000")));
}

void TestNameLookup::cleanup()
{
    QCOMPARE(LoopWatch::openBoxes(), 0);
}

bool TestNameLookup::nameServer(const QString& command)
{
    m_nameServer.write(command.toUtf8() + '\n');
    const QByteArray line = nameServerLine(5000);
    if (line == "OK " + command.toUtf8())
        return true;
    qWarning("name server: \"%s\" to \"%s\" (state %d)", line.constData(), qPrintable(command),
             int(m_nameServer.state()));
    return false;
}

QByteArray TestNameLookup::nameServerLine(int timeoutMs)
{
    return readWholeLine(m_nameServer, timeoutMs);
}

void TestNameLookup::silentNameServerWhileRunning()
{
    OpenBoard form(PrivateServer::boardSettings(m_optionFile));
    form.resize(TForm1::DesignClientSize);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy refreshed(&form, &TForm1::refreshed);
    form.Timer1Timer();
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(form.slotButton(0)->text(), QStringLiteral("P000"));
    const QStringList before = boardState(form);

    // The name server falls silent and the board's session ends: its next refresh must
    // look the server's name up again, and the lookup hangs.
    LoopWatch watch;
    QVERIFY(nameServer(QStringLiteral("silent")));
    QVERIFY(m_server->killBoardSessions());
    QVERIFY(setPlate(QStringLiteral("LOOKUP1")));
    QElapsedTimer silent;
    silent.start();
    TSlotButton* painted = form.slotButton(0);
    const FaultView view = watchBoard(form, painted, silent, 30000);
    QVERIFY2(view.clockTimes.size() >= 28, qPrintable(QString::number(view.clockTimes.size())));
    QVERIFY(view.balloonShown);
    QCOMPARE(LoopWatch::openBoxes(), 1);
    const QString text = form.errorBox()->text();
    const ConnectionSettings settings;
    QVERIFY2(view.boxAfter >= qint64(settings.answerDeadlineSeconds) * 1000 - 200,
             qPrintable(QString::number(view.boxAfter)));
    QCOMPARE(boardState(form), before);

    // It answers again late in a reconnect.
    FaultEnd end;
    endFaultLateInReconnect(
        form, silent, view.boxAfter, watch, [&] { return nameServer(QStringLiteral("answer")); },
        [&] { return painted->text() == QLatin1String("LOOKUP1"); }, end);
    if (QTest::currentTestFailed())
        return;
    figure("silent name server", QStringLiteral("largest gap %1 ms, most boxes %2, box \"%3\" %4 ms after it fell "
                                                "silent, clock showed %5 times in 30 s, answered again %6 ms "
                                                "after it fell silent, recovered %7 ms after that")
                                     .arg(watch.largestGap())
                                     .arg(watch.mostBoxes())
                                     .arg(text)
                                     .arg(view.boxAfter)
                                     .arg(view.clockTimes.size())
                                     .arg(end.endedAfter)
                                     .arg(end.recovery));
}

void TestNameLookup::silentNameServerAtStart()
{
    // The start-up connect gives up in time too: one box, then exit code 1.
    QVERIFY(nameServer(QStringLiteral("silent")));
    const StartupBoxes boxes = runBoardCollectingBoxes(PrivateServer::boardSettings(m_optionFile), 40000);
    const QStringList& texts = boxes.texts;
    const qint64 boxAfter = boxes.firstAfter;
    QCOMPARE(boxes.exitCode, 1);
    QCOMPARE(texts.size(), 1);
    const ConnectionSettings settings;
    QVERIFY2(boxAfter <= qint64(settings.connectTimeoutSeconds) * 1000, qPrintable(QString::number(boxAfter)));
    figure("silent name server at start",
           QStringLiteral("box \"%1\" %2 ms after the start, exit code 1").arg(texts.first()).arg(boxAfter));
}

void TestNameLookup::closedDuringLookup()
{
    // The board runs, the name server falls silent, the next refresh hangs in its lookup,
    // and the window is closed: the program's event loop ends at once, with exit code 0.
    QElapsedTimer lookingUp;
    qint64 closedAfter = -1;
    QTimer::singleShot(0, this, [&] {
        TForm1* form = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    form = form ? form : qobject_cast<TForm1*>(widget);
                return form && form->slotButton(0)->text() == QLatin1String("P000");
            },
            10000));
        QVERIFY(nameServer(QStringLiteral("silent")));
        QVERIFY(m_server->killBoardSessions());
        lookingUp.start();
        form->Timer1Timer(); // now: its connect waits on the lookup
        QTest::qWait(3000);
        closedAfter = lookingUp.elapsed();
        form->close();
    });
    QTimer::singleShot(40000, qApp, &QApplication::closeAllWindows);
    QCOMPARE(runBoard(TForm1::Mode::Design, PrivateServer::boardSettings(m_optionFile)), 0);
    const qint64 ended = lookingUp.elapsed();
    // Closed 3 s into the lookup, which takes the name server's time-out (some 10 s or more).
    QVERIFY2(closedAfter >= 0 && closedAfter < 3500, qPrintable(QString::number(closedAfter)));
    QVERIFY2(ended - closedAfter < 500, qPrintable(QString::number(ended - closedAfter)));
    figure("closed during a hanging lookup",
           QStringLiteral("closed %1 ms into the lookup, runBoard returned 0 %2 ms after the close")
               .arg(closedAfter)
               .arg(ended - closedAfter));
}

void TestNameLookup::unknownName()
{
    // A name that does not resolve: one box with the library's message, at start.
    const QString optionFile = m_server->writeOptionFile(
        QStringLiteral("unknown.cnf"), QStringLiteral("[sartelo]\nhost=nowhere\nuser=sartelo_board\n"));
    const StartupBoxes boxes = runBoardCollectingBoxes(PrivateServer::boardSettings(optionFile), 40000);
    const QStringList& texts = boxes.texts;
    const qint64 boxAfter = boxes.firstAfter;
    QCOMPARE(boxes.exitCode, 1);
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().contains(QStringLiteral("nowhere")), qPrintable(texts.first()));
    QVERIFY(!texts.first().contains(m_server->password()));
    figure("unknown host name", QStringLiteral("box \"%1\" %2 ms after the start").arg(texts.first()).arg(boxAfter));
}

QTEST_MAIN(TestNameLookup)
#include "tst_namelookup.moc"
