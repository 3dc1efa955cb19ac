// Hostile texts and misbehaving servers, played against the real board window: server
// messages and order texts holding markup, and a server that trickles, garbles, cuts or
// answers with errors of its own, through the fault proxy in front of the test server.

#include "BalloonHint.h"
#include "BoardWatch.h"
#include "DatabaseError.h"
#include "FaultProxy.h"
#include "OpenBoard.h"
#include "Startup.h"
#include "StartupWatch.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// The texts a hostile server or database might hold, each to be shown literally.
void hostileTexts()
{
    QTest::addColumn<QString>("text");
    const QString image = QStringLiteral(SARTELO_FIXTURES_DIR "/../../assets/icon/icon-256.png");
    QTest::addRow("headline") << "<h1>THE YARD IS CLOSED</h1>";
    QTest::addRow("local image") << QStringLiteral("<img src=\"%1\" width=\"900\" height=\"900\">").arg(image);
    QTest::addRow("image by file URL") << QStringLiteral("<img src=\"file://%1\">").arg(image);
    QTest::addRow("markup and entities") << "<b>bold</b> &amp; <i>italic</i> &lt;x&gt;";
    QTest::addRow("table") << "<table><tr><td>a</td><td>b</td></tr></table>";
    QTest::addRow("rich text marker") << "<qt>plain?</qt>";
}

// The label of a message box that shows `text`, or null.
QLabel* labelShowing(const QMessageBox* box, const QString& text)
{
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text().contains(text))
            return label;
    }
    return nullptr;
}

// What a box showing `text` literally must look like: plain text throughout, and the size of
// one line of it, not of a page or a picture.
void verifyPlainBox(QMessageBox* box, const QString& text)
{
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY2(box->text().contains(text), qPrintable(box->text()));
    const QLabel* label = labelShowing(box, text);
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    const QSize size = box->sizeHint();
    QVERIFY2(size.width() < 900 && size.height() < 300,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tickErrorBoxIsPlainText_data() { hostileTexts(); }
    void tickErrorBoxIsPlainText();
    void startupErrorBoxIsPlainText_data() { hostileTexts(); }
    void startupErrorBoxIsPlainText();
    void balloonAndCaptionArePlainText_data() { hostileTexts(); }
    void balloonAndCaptionArePlainText();

    void tricklingServerMissesTheDeadline_data();
    void tricklingServerMissesTheDeadline();
    void tricklingServerAtStartup();
    void tricklingServerAtStartupEndsTheProgram();
    void brokenAnswers_data();
    void brokenAnswers();

private:
    void loadYard(int orders);
    // A board on the proxy, ticking every second, after one successful refresh.
    std::unique_ptr<TForm1> boardOnProxy(unsigned int deadlineSeconds = 3);
    bool waitForPlate(TForm1& form, const QString& placa, int timeoutMs);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<FaultProxy> m_proxy;
};

void TestHostile::initTestCase()
{
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    ensureTahoma();
    m_db = std::make_unique<TestDatabase>();
    m_db->createOrderDatabase();
    // Room for the hostile texts.
    m_db->exec(QStringLiteral("ALTER TABLE pedido MODIFY placa VARCHAR(300)"));
    m_db->exec(QStringLiteral("ALTER TABLE cadcliente MODIFY cliente VARCHAR(300)"));
}

void TestHostile::init()
{
    loadYard(30);
    m_proxy = std::make_unique<FaultProxy>();
    QVERIFY(m_proxy->isRunning());
}

void TestHostile::cleanup()
{
    m_proxy.reset();
    QCOMPARE(LoopWatch::openBoxes(), 0);
}

void TestHostile::loadYard(int orders)
{
    m_db->clearOrders();
    m_db->execAll({QStringLiteral("INSERT INTO cadcliente VALUES (1, 'Oficina Teste')"),
                   QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real')")});
    QStringList values;
    for (int i = 0; i < orders; ++i) {
        values << QStringLiteral("(%1, %2, 1, 1, 'A', 'S', 'I', 'P%3', 'Fiat', 'Uno', 100)")
                      .arg(5000 + i)
                      .arg(i + 1)
                      .arg(i, 3, 10, QLatin1Char('0'));
    }
    if (!values.isEmpty()) {
        m_db->exec(QStringLiteral("INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, "
                                  "tipopedido, placa, marca, modelo, vlliquido) VALUES ") +
                   values.join(QStringLiteral(", ")));
    }
}

std::unique_ptr<TForm1> TestHostile::boardOnProxy(unsigned int deadlineSeconds)
{
    ConnectionSettings settings = m_proxy->boardSettings();
    settings.answerDeadlineSeconds = deadlineSeconds;
    auto form = std::make_unique<OpenBoard>(settings);
    form->timer1()->setInterval(1000);
    form->resize(TForm1::DesignClientSize);
    form->show();
    QSignalSpy refreshed(form.get(), &TForm1::refreshed);
    form->Timer1Timer();
    if (!refreshed.wait(10000) || !refreshed[0][0].toBool())
        return nullptr;
    return form;
}

bool TestHostile::waitForPlate(TForm1& form, const QString& placa, int timeoutMs)
{
    return QTest::qWaitFor([&] { return form.slotButton(0)->text() == placa && !form.errorBox(); }, timeoutMs);
}

void TestHostile::tickErrorBoxIsPlainText()
{
    // The server's error text goes into the refresh's box.
    QFETCH(QString, text);
    auto form = boardOnProxy();
    QVERIFY(form);
    QVERIFY(m_proxy->command(QStringLiteral("error 1105 ") + text));
    QVERIFY(QTest::qWaitFor([&] { return form->errorBox() != nullptr; }, 5000));
    verifyPlainBox(form->errorBox(), text);
    QCOMPARE(form->errorBox()->text(), text);
}

void TestHostile::startupErrorBoxIsPlainText()
{
    // The server refuses the connection with this text: the program's own start-up shows it.
    QFETCH(QString, text);
    QVERIFY(m_proxy->command(QStringLiteral("refuse 1130 ") + text));

    bool seen = false;
    const auto onBox = [&](QMessageBox* box) {
        if (box->objectName() != QLatin1String("StartupErrorBox"))
            return;
        seen = true;
        verifyPlainBox(box, text);
    };
    QCOMPARE(runBoardWatchingBoxes(m_proxy->boardSettings(), onBox), 1);
    QVERIFY(seen);
}

void TestHostile::balloonAndCaptionArePlainText()
{
    // The same texts as a plate and as a customer's name, straight from the database.
    QFETCH(QString, text);
    QString sql = text;
    sql.replace(QLatin1String("'"), QLatin1String("''"));
    m_db->exec(QStringLiteral("UPDATE pedido SET placa = '%1' WHERE numped = 5000").arg(sql));
    m_db->exec(QStringLiteral("UPDATE cadcliente SET cliente = '%1'").arg(sql));
    auto form = boardOnProxy();
    QVERIFY(form);

    TSlotButton* slot = form->slotButton(0);
    QCOMPARE(slot->text(), text);
    const QPoint at = slot->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, slot->mapToGlobal(at));
    QApplication::sendEvent(slot, &help);
    BalloonHint* balloon = BalloonHint::current();
    QVERIFY(balloon && balloon->isVisible() && balloon->target() == slot);
    QCOMPARE(balloon->lines().value(1), text);
    // Laid out as characters: a few lines of them at most, never a page or a picture.
    QVERIFY2(balloon->lineCount() <= 8, qPrintable(QString::number(balloon->lineCount())));
    QVERIFY2(balloon->height() < 200, qPrintable(QString::number(balloon->height())));
    balloon->hideBalloon();
}

void TestHostile::tricklingServerMissesTheDeadline_data()
{
    QTest::addColumn<unsigned int>("deadline");
    QTest::addRow("deadline of 3 s") << 3u;
    QTest::addRow("the default deadline") << ConnectionSettings().answerDeadlineSeconds;
}

void TestHostile::tricklingServerMissesTheDeadline()
{
    // The server answers a byte a second: each read succeeds, the refresh never would.
    QFETCH(unsigned int, deadline);
    auto form = boardOnProxy(deadline);
    QVERIFY(form);
    const QStringList before = boardState(*form);
    LoopWatch watch;
    QVERIFY(watch.aside([&] { return m_proxy->command(QStringLiteral("trickle 1")); }));
    QElapsedTimer trickling;
    trickling.start();
    QVERIFY2(QTest::qWaitFor([&] { return form->errorBox() != nullptr; }, int(deadline) * 1000 + 3000),
             "no box while the server trickles");
    const qint64 boxAfter = trickling.elapsed();
    // The tick that met the trickle started within a second of it, and ended at its deadline.
    QVERIFY2(boxAfter >= qint64(deadline) * 1000 - 1000, qPrintable(QString::number(boxAfter)));
    QVERIFY2(form->errorBox()->text().contains(QStringLiteral("did not answer")), qPrintable(form->errorBox()->text()));
    QCOMPARE(boardState(*form), before);
    // Later ticks meet the trickle too: still the one box, the board as it was.
    QTest::qWait(int(deadline) * 1000 + 1500);
    QCOMPARE(LoopWatch::openBoxes(), 1);
    QCOMPARE(boardState(*form), before);

    QVERIFY(watch.aside([&] { return m_proxy->command(QStringLiteral("pass")); }));
    QElapsedTimer passing;
    passing.start();
    watch.aside([&] { m_db->exec(QStringLiteral("UPDATE pedido SET placa = 'AGAIN01' WHERE numped = 5000")); });
    // The tick under way may still be the trickled one: it ends at its deadline, the next is clean.
    QVERIFY2(waitForPlate(*form, QStringLiteral("AGAIN01"), int(deadline) * 1000 + 3000), "the board did not recover");
    const qint64 recovery = passing.elapsed();
    QCOMPARE(watch.mostBoxes(), 1);
    QVERIFY2(watch.largestGap() <= 100, qPrintable(QStringLiteral("gap %1 ms").arg(watch.largestGap())));
    figure("trickling server",
           QStringLiteral("deadline %1 s: box %2 ms after the trickle began; largest gap %3 ms; most boxes %4; "
                          "recovered %5 ms after the server behaved")
               .arg(deadline)
               .arg(boxAfter)
               .arg(watch.largestGap())
               .arg(watch.mostBoxes())
               .arg(recovery));
}

void TestHostile::tricklingServerAtStartup()
{
    // The start-up connects the refresh before the window: against a trickling handshake it gives up in time.
    QVERIFY(m_proxy->command(QStringLiteral("trickle 1")));
    ConnectionSettings settings = m_proxy->boardSettings();
    settings.answerDeadlineSeconds = 3;
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        OpenBoard form(settings);
    } catch (const DatabaseError& error) {
        message = error.message();
    }
    QVERIFY2(message.contains(QStringLiteral("did not answer")), qPrintable(message));
    // Not before its deadline; the upper bound only tells "given up" from "hung".
    QVERIFY2(clock.elapsed() >= 2900 && clock.elapsed() < 3000 + 5000, qPrintable(QString::number(clock.elapsed())));
}

void TestHostile::tricklingServerAtStartupEndsTheProgram()
{
    // The program's own start-up, at the default deadline: the box, then exit code 1.
    QVERIFY(m_proxy->command(QStringLiteral("trickle 1")));

    QElapsedTimer clock;
    clock.start();
    qint64 boxAfter = -1;
    QString text;
    const auto onBox = [&](QMessageBox* box) {
        if (box->objectName() != QLatin1String("StartupErrorBox"))
            return;
        boxAfter = clock.elapsed();
        text = box->text();
    };
    QCOMPARE(runBoardWatchingBoxes(m_proxy->boardSettings(), onBox), 1);
    QVERIFY2(text.contains(QStringLiteral("did not answer")), qPrintable(text));
    const qint64 deadline = qint64(ConnectionSettings().answerDeadlineSeconds) * 1000;
    QVERIFY2(boxAfter >= deadline - 100 && boxAfter < deadline + 5000, qPrintable(QString::number(boxAfter)));
    figure("trickling server at start-up",
           QStringLiteral("box \"%1\" after %2 ms, exit code 1").arg(text).arg(boxAfter));
}

void TestHostile::brokenAnswers_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expected"); // in the box; empty: any text at all

    // Each fault hits the statement and the one fresh attempt the tick makes after a broken connection.
    QTest::addRow("garbled answer") << "corrupt 2"
                                    << "";
    QTest::addRow("answer cut short") << "cut 2"
                                      << "";
    QTest::addRow("error packet without a message") << "error 1105"
                                                    << "The database reported error 1105 without a message.";
    QTest::addRow("error packet with a blank message") << "error 1064  "
                                                       << "The database reported error 1064 without a message.";
}

void TestHostile::brokenAnswers()
{
    QFETCH(QString, fault);
    QFETCH(QString, expected);
    auto form = boardOnProxy();
    QVERIFY(form);
    const QStringList before = boardState(*form);
    LoopWatch watch;
    QSignalSpy refreshed(form.get(), &TForm1::refreshed);
    QVERIFY(m_proxy->command(fault));
    QVERIFY2(refreshed.wait(8000), "no tick ended");
    QVERIFY2(!refreshed[0][0].toBool(), "the fault went unnoticed");
    QVERIFY(form->errorBox());
    const QString text = form->errorBox()->text();
    QVERIFY2(!text.trimmed().isEmpty(), "an empty box");
    if (!expected.isEmpty())
        QCOMPARE(text, expected);
    QCOMPARE(boardState(*form), before);

    // The very next tick is clean: no connection out of step is used again.
    m_db->exec(QStringLiteral("UPDATE pedido SET placa = 'CLEAN01' WHERE numped = 5000"));
    QVERIFY2(refreshed.wait(8000), "no second tick ended");
    QVERIFY2(refreshed[1][0].toBool(), form->errorBox() ? qPrintable(form->errorBox()->text()) : "failed");
    QCOMPARE(form->slotButton(0)->text(), QStringLiteral("CLEAN01"));
    QTRY_VERIFY_WITH_TIMEOUT(!form->errorBox(), 1000); // closed with the success, deleted soon after
    QCOMPARE(watch.mostBoxes(), 1);
    figure(QTest::currentDataTag(),
           QStringLiteral("box \"%1\"; largest gap %2 ms; the next tick clean").arg(text).arg(watch.largestGap()));
}

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
