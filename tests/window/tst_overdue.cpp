#include "BoardTick.h"
#include "OrderFixture.h"
#include "OpenBoard.h"
#include "OverdueCases.h"
#include "PictureBox.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <memory>

// The late marks of the real window against the test server: the table of cases laid in the
// database with days counted from today's, as the board reads them on a refresh.
namespace {

QString label(const TForm1& form, const char* name)
{
    const auto* l = form.findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// How many pixels of the slot, as its row panel draws it, are the badge's and frame's red.
int redPixels(TSlotButton* slot, const QRect& area)
{
    const QImage image = slot->parentWidget()->grab(slot->geometry()).toImage();
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 60 && c.blue() < 60)
                ++red;
        }
    return red;
}

// Today's local date, after waiting out the last seconds of a day: what a check lays in the
// database in days from today must still be from the board's today when it refreshes.
QDate todayWithTimeToSpare()
{
    while (QTime::currentTime() > QTime(23, 59, 30))
        QThread::msleep(500);
    return QDate::currentDate();
}

} // namespace

class TestOverdue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lateOrders_data();
    void lateOrders();
    void wholeTableOnOneBoard();
    void promisedDayPassesBetweenTwoRefreshes();
    void offByDefault();

private:
    void tick();
    void insertCase(const OverdueCase& order, qint64 numped, QDate today);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TForm1> m_form;
};

void TestOverdue::tick()
{
    const BoardTick tick = runBoardTick(*m_form, 30000);
    QVERIFY(tick.ended && tick.succeeded);
}

void TestOverdue::insertCase(const OverdueCase& order, qint64 numped, QDate today)
{
    Order row{.numped = numped, .sequencia = int(numped), .status = sqlText(QLatin1String(order.status))};
    row.placa = sqlText(QStringLiteral("LAT%1").arg(numped % 10000, 4, 10, QLatin1Char('0')));
    const std::optional<QString> promised = order.storedPromise(today);
    row.dtprevisao = promised ? sqlText(*promised) : QStringLiteral("NULL");
    row.dtpedido = sqlText(today.addDays(-3).toString(Qt::ISODate));
    insertOrder(*m_db, row);
}

void TestOverdue::initTestCase()
{
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    ensureTahoma();
    m_db = std::make_unique<TestDatabase>();
    m_db->createOrderDatabase();
    // MySQL's zero date is what older management systems write for "no date".
    m_db->exec(QStringLiteral("SET SESSION sql_mode = ''"));
}

void TestOverdue::init()
{
    m_db->exec(QStringLiteral("USE tolmara"));
    m_db->clearOrders();
    m_db->execAll({QStringLiteral("INSERT INTO cadcliente VALUES (1, 'João da Silva')"),
                   QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real')")});
    m_form = std::make_unique<OpenBoard>(TestDatabase::boardSettings());
    m_form->setOverdueMarks(true);
    m_form->resize(TForm1::DesignClientSize);
}

void TestOverdue::cleanup()
{
    m_form.reset();
}

void TestOverdue::lateOrders_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < overdueCases.size(); ++i)
        QTest::addRow("%s", overdueCases[i].name) << int(i);
}

// Each case alone in the yard: marked and counted, and told to a screen reader, exactly when late.
void TestOverdue::lateOrders()
{
    QFETCH(int, index);
    const OverdueCase& order = overdueCases[index];
    insertCase(order, 9001, todayWithTimeToSpare());
    tick();

    TSlotButton* slot = m_form->slotButton(0);
    QCOMPARE(slot->tag(), 9001);
    QCOMPARE(slot->overdue(), order.late);
    QCOMPARE(label(*m_form, "lblQtAtrasado"), order.late ? QStringLiteral("01") : QStringLiteral("00"));
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(slot);
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Name), order.late ? QStringLiteral("LAT9001, late") : QStringLiteral("LAT9001"));
    // The badge's red on the car's upper right corner, and the frame's round the caption.
    QCOMPARE(redPixels(slot, slot->overdueBadgeRect()) > 40, order.late);
    QCOMPARE(redPixels(slot, slot->captionRect()) > 40, order.late);
    // The balloon ends with the dates: opened three days ago.
    QCOMPARE(slot->hint().split(QLatin1Char('\r')).last(), QStringLiteral("ABERTA HÁ 3 DIAS"));
}

void TestOverdue::wholeTableOnOneBoard()
{
    const QDate today = todayWithTimeToSpare();
    for (std::size_t i = 0; i < overdueCases.size(); ++i)
        insertCase(overdueCases[i], 9001 + qint64(i), today);
    tick();
    for (std::size_t i = 0; i < overdueCases.size(); ++i)
        QVERIFY2(m_form->slotButton(int(i))->overdue() == overdueCases[i].late, overdueCases[i].name);
    QCOMPARE(label(*m_form, "lblQtAtrasado"), QStringLiteral("03"));
    QCOMPARE(label(*m_form, "lblAtrasado"), QStringLiteral("ATRASADOS"));
    QCOMPARE(label(*m_form, "lblQtAberto"), QStringLiteral("06"));
}

// What midnight does to an order promised for today, played in the database: its promised
// day moves to the day before between two refreshes, and the next refresh marks it.
void TestOverdue::promisedDayPassesBetweenTwoRefreshes()
{
    const QDate today = todayWithTimeToSpare();
    insertCase(overdueAtMidnight, 9001, today);
    tick();
    QCOMPARE(m_form->slotButton(0)->overdue(), overdueAtMidnight.late);
    QCOMPARE(label(*m_form, "lblQtAtrasado"), QStringLiteral("00"));

    m_db->exec(
        QStringLiteral("UPDATE pedido SET dtprevisao = %1, dtpedido = %2 WHERE numped = 9001")
            .arg(sqlText(today.addDays(-1).toString(Qt::ISODate)), sqlText(today.addDays(-4).toString(Qt::ISODate))));
    tick();
    QVERIFY(m_form->slotButton(0)->overdue());
    QCOMPARE(label(*m_form, "lblQtAtrasado"), QStringLiteral("01"));
    QCOMPARE(m_form->slotButton(0)->hint().split(QLatin1Char('\r')).last(), QStringLiteral("ABERTA HÁ 4 DIAS"));

    // And back: a promised day moved on takes the mark away.
    m_db->exec(QStringLiteral("UPDATE pedido SET dtprevisao = %1 WHERE numped = 9001")
                   .arg(sqlText(today.addDays(2).toString(Qt::ISODate))));
    tick();
    QVERIFY(!m_form->slotButton(0)->overdue());
    QCOMPARE(label(*m_form, "lblQtAtrasado"), QStringLiteral("00"));
}

// Without the option the window has no late orders' row, no slot is marked, and the balloon
// keeps its six lines.
void TestOverdue::offByDefault()
{
    m_form = std::make_unique<OpenBoard>(TestDatabase::boardSettings());
    m_form->resize(TForm1::DesignClientSize);
    insertCase(overdueCases[0], 9001, todayWithTimeToSpare());
    tick();
    QVERIFY(!m_form->slotButton(0)->overdue());
    QVERIFY(!m_form->findChild<QLabel*>(QStringLiteral("lblQtAtrasado")));
    QVERIFY(!m_form->findChild<PictureBox*>(QStringLiteral("imgAtrasado")));
    QCOMPARE(m_form->slotButton(0)->hint().count(QLatin1Char('\r')), 5);
    QCOMPARE(m_form->layout().legendRect(BoardLayout::LegendPart::Frame), BoardLayout::Shape1DesignRect);
}

QTEST_MAIN(TestOverdue)
#include "tst_overdue.moc"
