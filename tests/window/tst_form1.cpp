/*
 * Checks the board form against a live test database: its layout and first look, what a refresh
 * puts into slots and counters, hovering, the clock, and how it takes database errors. One
 * database serves the whole run, while init() empties the orders and builds a new form before each
 * test function and cleanup() destroys it afterwards. Tests of a refresh change orders through
 * m_db, call tick() to run one refresh to its end, then read the widgets back. As the tables
 * outlive a test, one that renames a table has to put it back.
 */
#include "AnalogClock.h"
#include "ApplicationTitle.h"
#include "BalloonHint.h"
#include "BoardTick.h"
#include "BoardWatch.h"
#include "DatabaseError.h"
#include "LocaleText.h"
#include "OpenBoard.h"
#include "OrderFixture.h"
#include "PaintCounter.h"
#include "PictureBox.h"
#include "SlotNumbers.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>

namespace {

// A missing label gives a marker with its name instead of a null dereference, so the comparison
// that fails says which label was not found.
QString label(const TForm1& form, const char* name)
{
    const auto* l = form.findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// The most frequent opaque colour of the slot's picture as it is drawn on the board.
QColor dominantPictureColour(TSlotButton* slot)
{
    // Grab the slot as its row panel draws it, the panel's white showing through.
    const QImage image = slot->parentWidget()->grab(slot->geometry()).toImage();
    // pictureRect() is in logical pixels but the grabbed image in device pixels, so the bounds are
    // scaled: at a ratio of 2, a picture from 8 to 56 is read from 16 to 112.
    const qreal ratio = image.devicePixelRatio();
    const QRect area = slot->pictureRect();
    std::map<QRgb, int> counts;
    for (int y = int(area.top() * ratio); y < int(area.bottom() * ratio); ++y) {
        for (int x = int(area.left() * ratio); x < int(area.right() * ratio); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // White is the panel behind the picture and half-transparent pixels are blended edges;
            // counting either could outvote the car's own colour.
            if (qAlpha(pixel) == 255 && pixel != qRgb(255, 255, 255))
                ++counts[pixel];
        }
    }
    // With DUMP_SLOT set in the environment, the grabbed slot is also saved as a PNG in the
    // temporary directory, to look at when a colour check fails.
    if (qEnvironmentVariableIsSet("DUMP_SLOT"))
        image.save(QDir::temp().filePath(QStringLiteral("slot-%1.png").arg(slot->objectName())));
    // With no pixel counted the result is black, which is near none of the colours the tests
    // expect. On a tie the lower pixel value wins, since the map is sorted and only a higher count
    // replaces the best.
    QRgb best = 0;
    int bestCount = 0;
    for (const auto& [pixel, count] : counts) {
        if (count > bestCount) {
            best = pixel;
            bestCount = count;
        }
    }
    return QColor(best);
}

// Compares channel by channel and ignores alpha. With the default tolerance, an expected 0x80
// (128) accepts 116 to 140.
bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// An order of the yard, with the make, model and amount the hint checks below read.
Order yardOrder(qint64 numped, int sequencia, const char* status, const char* placa)
{
    // The text members hold SQL, not plain values: make and model bring their own quotes, the
    // amount is a bare number, and a null placa becomes the keyword NULL rather than an empty
    // string.
    return {.numped = numped,
            .sequencia = sequencia,
            .status = sqlText(QLatin1String(status)),
            .placa = placa ? sqlText(QLatin1String(placa)) : QStringLiteral("NULL"),
            .marca = QStringLiteral("'Toyota'"),
            .modelo = QStringLiteral("'Corolla XEi'"),
            .vlliquido = QStringLiteral("1234.5")};
}

} // namespace

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: initTestCase() runs once before the tests, init() and
    // cleanup() around each test function, and around each data row of applicationTitle().
    void initTestCase();
    void init();
    void cleanup();

    // The _data suffix ties this to applicationTitle(), which Qt Test runs once for each row added
    // here.
    void applicationTitle_data();
    void applicationTitle();
    void componentsAndLayout();
    void accentsOnCapitalsAreDrawn();
    void slotsInSlotOrder();
    void firstLook();
    void timers();
    void refreshShowsTheYard();
    void unchangedYardRepaintsNoSlot();
    void hoverSwapsPictureAndShowsBalloon();
    void clockFollowsTimer2();
    void failedTickShowsOneBoxAndRecovers();
    void lostConnectionIsReopened();
    void unreachableServerFailsCreation();

private:
    // Runs one refresh tick to its end.
    void tick();

    // Declared before the form so that it is destroyed after it: members go in reverse order, and
    // the form's database has to outlast the form.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TForm1> m_form;
};

// A check that fails in here marks the test as failed but returns only from tick(); the calling
// test goes on with its next line.
void TestForm1::tick()
{
    // Timer1 must be off while a refresh is under way, so that ticks cannot overlap, and on again
    // once it has ended. This holds for failing refreshes too, as
    // failedTickShowsOneBoxAndRecovers() comes through here with the table gone.
    const BoardTick tick = runBoardTick(*m_form, 30000);
    QVERIFY(tick.timerOffMeanwhile);
    QVERIFY(tick.ended);
    QVERIFY(m_form->timer1()->isActive());
}

void TestForm1::initTestCase()
{
    // Fails rather than skips, so a run without a server cannot pass for a good one. A failure in
    // initTestCase() also keeps the test functions from running.
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    ensureTahoma();
    m_db = std::make_unique<TestDatabase>();
    m_db->createOrderDatabase();
}

void TestForm1::init()
{
    // The statements below, and those of the tests, name tables without a database, so the session
    // has to select it first.
    m_db->exec(QStringLiteral("USE tolmara"));
    // A pedido_away left from an earlier run would make the rename in
    // failedTickShowsOneBoxAndRecovers() fail, since RENAME TABLE refuses a target that exists.
    m_db->execAll({QStringLiteral("DROP TABLE IF EXISTS pedido_away")});
    m_db->clearOrders();
    // This customer's name is the second line of the hint that refreshShowsTheYard() expects.
    m_db->execAll({QStringLiteral("INSERT INTO cadcliente VALUES (1, 'João da Silva')"),
                   QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real')")});
    // The form is created but not shown; tests that need real paint events or hovering show it
    // themselves.
    m_form = std::make_unique<OpenBoard>(TestDatabase::boardSettings());
    // The geometry checks count on this size: Panel1 is held to the right edge, so its expected x
    // of 1370 - 962 = 408 is right for the design width only.
    m_form->resize(TForm1::DesignClientSize);
    // The pointer away from where the window appears: a window shown under it has the slot
    // there hovered, which a window system reports a moment later, in the middle of a test's
    // count of paints. (An X server's pointer starts mid-screen, where the slots appear.)
    QCursor::setPos(m_form->screen()->geometry().bottomRight());
}

void TestForm1::cleanup()
{
    // The form goes first, so whatever is still visible below has outlived it. Hidden top-level
    // widgets are let through.
    m_form.reset();
    // No window may be left behind: not the board, not a box, not a balloon.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
}

void TestForm1::applicationTitle_data()
{
    // The title is the file name after the last slash, cut at its first full stop, with the first
    // letter kept and the rest in lower case: SARTELO.EXE gives Sartelo, yARD gives yard.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addRow("plain name") << "/opt/board/Sartelo"
                                << "Sartelo";
    QTest::addRow("everything from the first full stop goes") << "C:/Board/SARTELO.EXE"
                                                              << "Sartelo";
    QTest::addRow("two full stops, first letter as it is") << "/usr/bin/sartelo.v2.bin"
                                                           << "sartelo";
    QTest::addRow("first letter kept as it is") << "/x/yARD"
                                                << "yard";
}

void TestForm1::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(applicationTitleFor(path), title);
}

void TestForm1::componentsAndLayout()
{
    TForm1& form = *m_form;
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Varvel Sistemas"));
    QCOMPARE(form.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(form.font().pointSize(), 8);

    struct Expected
    {
        const char* name;
        QRect geometry;
        const char* text;
    };
    // The rows stand in creation order, which the index check in the loop relies on; a new
    // widget's row has to go in at its place. The text is read for labels only.
    const Expected expected[] = {
        {"Shape1", {2, 3, 268, 146}, nullptr},
        {"Label1", {8, 8, 131, 13}, "VISÃO GERAL DO PÁTIO"},
        {"red", {3, 28, 35, 35}, nullptr},
        {"lblQtAberto", {39, 39, 21, 13}, "000"},
        {"lblAberto", {63, 39, 57, 13}, "EM ABERTO"},
        {"yellow", {3, 58, 35, 35}, nullptr},
        {"lblQtAprovacao", {39, 69, 21, 13}, "000"},
        {"lblAprovacao", {63, 69, 199, 13}, "AGUARDANDO APROVAÇÃO DO CLIENTE"},
        {"green", {3, 88, 35, 35}, nullptr},
        {"lblQtAguardando", {39, 97, 21, 13}, "000"},
        {"lblRetirada", {63, 97, 125, 13}, "AGUARDANDO RETIRADA"},
        {"Grey", {3, 116, 35, 35}, nullptr},
        {"lblQtLivre", {39, 126, 21, 13}, "000"},
        {"lblLivre", {63, 126, 28, 13}, "LIVRE"},
        {"cxClock1", {272, 8, 130, 130}, nullptr},
        {"Panel1", {1370 - 962, 0, 962, 513}, nullptr},
    };
    // QObject lists children in the order they were added. Timers and other non-widgets are left
    // out, but widgets without a row in the table stay in, so the check asks for rising positions,
    // not adjacent ones.
    QStringList created;
    for (QObject* child : form.children()) {
        if (child->isWidgetType())
            created << child->objectName();
    }
    int lastIndex = -1;
    for (const Expected& e : expected) {
        auto* widget = form.findChild<QWidget*>(QLatin1String(e.name), Qt::FindDirectChildrenOnly);
        QVERIFY2(widget, e.name);
        if (auto* l = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(l->text(), QString::fromUtf8(e.text));
            // A label grows to its text, never cutting it; otherwise it stands as designed.
            const int needed = l->fontMetrics().horizontalAdvance(l->text());
            QVERIFY2(l->width() >= needed, e.name);
            // Allows the designed width or, if the text needs more, that need plus at most one
            // pixel. Designed 131 and needing 140: widths 140 and 141 pass, while 150 is compared
            // with 141 and fails. Needing only 100, the width has to be 131 exactly.
            QCOMPARE(l->width(), std::max(e.geometry.width(), std::min(l->width(), needed + 1)));
            QCOMPARE(l->y(), e.geometry.y());
            QCOMPARE(l->height(), e.geometry.height());
            // A right-aligned label that grows must do so to the left, so its right edge is the
            // fixed one; for the others it is the left edge.
            if (l->alignment() & Qt::AlignRight)
                QCOMPARE(l->geometry().right(), e.geometry.right());
            else
                QCOMPARE(l->x(), e.geometry.x());
        } else {
            QCOMPARE(widget->geometry(), e.geometry);
        }
        // Created in the layout's order.
        const int index = int(created.indexOf(QLatin1String(e.name)));
        // A name that is not found gives -1, which fails here even for the first row, as lastIndex
        // starts at -1.
        QVERIFY2(index > lastIndex, e.name);
        lastIndex = index;
    }
    for (const char* name : {"lblQtAberto", "lblQtAprovacao", "lblQtAguardando", "lblQtLivre", "Label1"})
        QVERIFY(form.findChild<QLabel*>(QLatin1String(name))->font().bold());
    QVERIFY(form.findChild<QLabel*>(QStringLiteral("lblQtLivre"))->alignment() & Qt::AlignRight);
    for (const char* name : {"redP", "yellowP", "greenP", "GreyP"}) {
        auto* holder = form.findChild<PictureBox*>(QLatin1String(name));
        // isHidden() and not !isVisible(): the form has not been shown yet, so no child is
        // visible, and only isHidden() tells that the holder itself was hidden.
        QVERIFY2(holder && holder->isHidden(), name);
        QCOMPARE(holder->pixmap().deviceIndependentSize(), QSizeF(32, 32));
    }
    // The legend's cars are drawn to fit their boxes; the slots show the 48-pixel pictures.
    QCOMPARE(form.findChild<PictureBox*>(QStringLiteral("red"))->pixmap().deviceIndependentSize(), QSizeF(28, 28));
    QCOMPARE(form.pairPicture(SlotPicture::Open, false).deviceIndependentSize(), QSizeF(48, 48));

    // Panel1 stays on the right edge when the window grows.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(1600, 700);
    // The window system may apply a resize later, so the size is waited for before Panel1 is
    // measured.
    QTRY_COMPARE(form.size(), QSize(1600, 700));
    QCOMPARE(form.findChild<QWidget*>(QStringLiteral("Panel1"))->geometry(), QRect(1600 - 962, 0, 962, 700));

    form.hide();
    // Top to bottom, with Panel11 before Panel10. Rows are 67 px apart, so the last, Panel10,
    // starts at 1 + 67 * 7 = 470.
    const char* rows[] = {"Panel2", "Panel3", "Panel6", "Panel7", "Panel8", "Panel9", "Panel11", "Panel10"};
    for (int r = 0; r < 8; ++r) {
        auto* panel = form.findChild<QWidget*>(QLatin1String(rows[r]));
        QVERIFY2(panel, rows[r]);
        QCOMPARE(panel->geometry(), QRect(1, 1 + 67 * r, 960, 67));
    }
}

void TestForm1::accentsOnCapitalsAreDrawn()
{
    // The same text without its accents must draw fewer dark pixels: else the accents of
    // VISÃO and PÁTIO were cut off at the label's top.
    auto* label1 = m_form->findChild<QLabel*>(QStringLiteral("Label1"));
    // Grabs the label anew at each call, so it counts whatever text is set at that moment.
    auto darkPixels = [label1] {
        const QImage image = label1->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        }
        return dark;
    };
    const int accented = darkPixels();
    const QString text = label1->text();
    label1->setText(QStringLiteral("VISAO GERAL DO PATIO"));
    const int plain = darkPixels();
    label1->setText(text);
    // The texts differ only in the tilde of Ã and the acute of Á, so the surplus is the accents'
    // own pixels; 4 is the least that counts as drawn.
    QVERIFY2(accented - plain >= 4, qPrintable(QStringLiteral("%1 against %2").arg(accented).arg(plain)));
}

void TestForm1::slotsInSlotOrder()
{
    TForm1& form = *m_form;
    // designNumbers turns a slot's index into the number in its name, padded to three digits: 7
    // gives Slot007.
    for (int i = 0; i < 120; ++i)
        QCOMPARE(form.slotButton(i)->objectName(),
                 QStringLiteral("Slot%1").arg(designNumbers[std::size_t(i)], 3, 10, QLatin1Char('0')));
    // Each row's panel holds fifteen slots, left to right by number, 64 px wide but for the
    // two the design widened to 66 px.
    const char* rows[] = {"Panel2", "Panel3", "Panel6", "Panel7", "Panel8", "Panel9", "Panel11", "Panel10"};
    const int firstNumbers[] = {1, 16, 31, 46, 61, 76, 91, 106};
    for (int row = 0; row < 8; ++row) {
        const QWidget* panel = form.findChild<QWidget*>(QLatin1String(rows[row]));
        QVERIFY2(panel, rows[row]);
        QList<TSlotButton*> inRow = panel->findChildren<TSlotButton*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(inRow.size(), 15);
        // findChildren() returns creation order, so the slots are sorted by x to check the numbers
        // as they are seen.
        std::sort(inRow.begin(), inRow.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        // The x expected of the next slot, summed from actual widths so that a wide slot shifts
        // those after it: Slot036, sixth in its row, stands at 1 + 5 * 64 = 321 and Slot037 at
        // 387.
        int left = 1;
        for (int k = 0; k < 15; ++k) {
            const QString name = QStringLiteral("Slot%1").arg(firstNumbers[row] + k, 3, 10, QLatin1Char('0'));
            QCOMPARE(inRow[k]->objectName(), name);
            const bool wide = name == QLatin1String("Slot030") || name == QLatin1String("Slot036");
            QCOMPARE(inRow[k]->size(), QSize(wide ? 66 : 64, 65));
            QCOMPARE(inRow[k]->pos(), QPoint(left, 1));
            left += inRow[k]->width();
        }
    }
    // Slots are created in slot order, row by row.
    QList<TSlotButton*> created = form.findChildren<TSlotButton*>();
    // findChildren() goes through the tree depth first, so this order holds only if the row
    // panels, and the slots inside each, were created in slot order.
    QCOMPARE(created.size(), 120);
    for (int i = 0; i < 120; ++i)
        QCOMPARE(created[i], form.slotButton(i));
}

void TestForm1::firstLook()
{
    // This test never enters the event loop, so Timer1 cannot fire and the board is still as
    // init() left it, with no refresh shown.
    TForm1& form = *m_form;
    const QPixmap grey = form.pairPicture(SlotPicture::Free, false);
    const QPixmap greyHover = form.pairPicture(SlotPicture::Free, true);
    TSlotButton* topLeft = nullptr;
    TSlotButton* bottomRight = nullptr;
    for (int i = 0; i < 120; ++i) {
        TSlotButton* slot = form.slotButton(i);
        QCOMPARE(slot->text(), QStringLiteral("%1").arg(designNumbers[std::size_t(i)], 3, 10, QLatin1Char('0')));
        // Equal cache keys mean the very same pixmap data, not just a similar picture: the slots
        // share the form's one copy.
        QCOMPARE(slot->picture().cacheKey(), grey.cacheKey());
        QCOMPARE(slot->hotPicture().cacheKey(), greyHover.cacheKey());
        QVERIFY(slot->hint().isEmpty());
        QVERIFY(!slot->showHint());
        QCOMPARE(slot->font().pointSize(), 8);
        QVERIFY(!slot->font().bold());
        // Slots lie in different row panels, so their own positions do not compare; mapped to the
        // form they do. The corners are then found by y first and x second.
        const QPoint at = slot->mapTo(&form, QPoint());
        if (!topLeft || at.y() < topLeft->mapTo(&form, QPoint()).y() ||
            (at.y() == topLeft->mapTo(&form, QPoint()).y() && at.x() < topLeft->mapTo(&form, QPoint()).x()))
            topLeft = slot;
        if (!bottomRight || at.y() > bottomRight->mapTo(&form, QPoint()).y() ||
            (at.y() == bottomRight->mapTo(&form, QPoint()).y() && at.x() > bottomRight->mapTo(&form, QPoint()).x()))
            bottomRight = slot;
        QVERIFY(near(dominantPictureColour(slot), QColor(0x80, 0x80, 0x80)));
    }
    QCOMPARE(topLeft->text(), QStringLiteral("001"));
    QCOMPARE(bottomRight->text(), QStringLiteral("120"));
    // The three zeros are the design's text. A refresh writes at least two digits instead, as the
    // 01 and 102 in refreshShowsTheYard() show.
    for (const char* counter : {"lblQtAberto", "lblQtAprovacao", "lblQtAguardando", "lblQtLivre"})
        QCOMPARE(label(form, counter), QStringLiteral("000"));
}

void TestForm1::timers()
{
    // Intervals are in milliseconds. Both timers must already run on a form that was never shown.
    QCOMPARE(m_form->timer1()->interval(), 5000);
    QCOMPARE(m_form->timer2()->interval(), 1000);
    QVERIFY(m_form->timer1()->isActive());
    QVERIFY(m_form->timer2()->isActive());
}

void TestForm1::refreshShowsTheYard()
{
    // One order for each case: the three known states, with one plate missing, and a status X that
    // is none of them.
    insertOrder(*m_db, yardOrder(4001, 1, "A", "BRA2E19"));
    insertOrder(*m_db, yardOrder(4002, 2, "O", "RIO4F23"));
    insertOrder(*m_db, yardOrder(4003, 3, "R", nullptr));
    insertOrder(*m_db, yardOrder(4004, 4, "X", "XYZ9A99"));
    // The signal's first argument tells whether the refresh succeeded; the spy has to exist before
    // tick(), which is when it is emitted.
    QSignalSpy refreshed(m_form.get(), &TForm1::refreshed);
    tick();
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(refreshed[0][0].toBool(), true);
    QVERIFY(m_form->timer1()->isActive());

    struct Expected
    {
        QString caption;
        SlotPicture pair;
        QColor colour;
    };
    const Expected expected[] = {
        {"BRA2E19", SlotPicture::Open, QColor(0x80, 0x00, 0x80)},
        {"RIO4F23", SlotPicture::AwaitingApproval, QColor(0x00, 0x00, 0x80)},
        {"SEM PLACA", SlotPicture::AwaitingCollection, QColor(0x00, 0x80, 0x00)},
        {"XYZ9A99", SlotPicture::Free, QColor(0x80, 0x80, 0x80)},
    };
    for (int i = 0; i < 4; ++i) {
        TSlotButton* slot = m_form->slotButton(i);
        // The tag holds the order's number, so slots 0 to 3 carry 4001 to 4004; slot 4, without an
        // order, has 0. The X order keeps its tag, caption and hint although it wears the free
        // slot's picture.
        QCOMPARE(slot->tag(), 4001 + i);
        QCOMPARE(slot->text(), expected[i].caption);
        QCOMPARE(slot->picture().cacheKey(), m_form->pairPicture(expected[i].pair, false).cacheKey());
        QCOMPARE(slot->hotPicture().cacheKey(), m_form->pairPicture(expected[i].pair, true).cacheKey());
        QVERIFY(slot->showHint());
        QVERIFY2(near(dominantPictureColour(slot), expected[i].colour), qPrintable(expected[i].caption));
    }
    // Six lines parted by carriage returns, the same six the balloon is checked for in the hover
    // test. The amount 1234.5 gets two decimals and a thousands separator, in the user's own
    // signs.
    QCOMPARE(m_form->slotButton(0)->hint(),
             QStringLiteral("Nº OS: 4001\rJoão da Silva\rToyota\rCorolla XEi\rVALOR ATÉ O MOMENTO\rR$ ") +
                 inUserSeparators(QStringLiteral("1,234.50")));
    QCOMPARE(m_form->slotButton(0)->toolTip(), m_form->slotButton(0)->hint());
    QCOMPARE(m_form->slotButton(4)->tag(), 0);
    QVERIFY(m_form->slotButton(4)->hint().isEmpty());
    QCOMPARE(label(*m_form, "lblQtAberto"), QStringLiteral("01"));
    QCOMPARE(label(*m_form, "lblQtAprovacao"), QStringLiteral("01"));
    QCOMPARE(label(*m_form, "lblQtAguardando"), QStringLiteral("01"));
    QCOMPARE(label(*m_form, "lblQtLivre"), QStringLiteral("102"));
}

void TestForm1::unchangedYardRepaintsNoSlot()
{
    insertOrder(*m_db, yardOrder(4001, 1, "A", "BRA2E19"));
    // A hidden window gets no paint events, so without this the count of zero below would prove
    // nothing.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    tick();
    // Delivers the repaints the first tick asked for before the filters go on; otherwise they
    // would be counted against the second tick.
    QCoreApplication::processEvents();

    PaintCounter counter;
    for (int i = 0; i < 120; ++i)
        m_form->slotButton(i)->installEventFilter(&counter);
    tick();
    // A repaint is only queued when it is asked for; the wait lets it arrive before the count is
    // read.
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);

    // A change repaints the slots it touches.
    m_db->exec(QStringLiteral("UPDATE pedido SET status = 'R' WHERE numped = 4001"));
    tick();
    QTest::qWait(50);
    // The counter was still 0 before this tick, so what it holds now comes from the changed
    // status.
    QVERIFY(counter.paints >= 1);
    m_form->hide();
}

void TestForm1::hoverSwapsPictureAndShowsBalloon()
{
    insertOrder(*m_db, yardOrder(4001, 1, "A", "BRA2E19"));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    tick();
    TSlotButton* slot = m_form->slotButton(0);
    const QColor purple(0x80, 0x00, 0x80);

    QTest::mouseMove(slot, slot->rect().center());
    // The hover picture is the smaller one.
    QTRY_COMPARE(slot->pictureRect().size(), QSize(32, 32));
    QVERIFY(near(dominantPictureColour(slot), purple));

    // The tool tip event is sent by hand, which spares the test the wait for the system's hover
    // delay.
    QHelpEvent help(QEvent::ToolTip, slot->rect().center(), slot->mapToGlobal(slot->rect().center()));
    QApplication::sendEvent(slot, &help);
    QTRY_VERIFY(BalloonHint::current() && BalloonHint::current()->isVisible());
    QCOMPARE(BalloonHint::current()->lines().size(), 6);
    QCOMPARE(BalloonHint::current()->lines().first(), QStringLiteral("Nº OS: 4001"));

    // A free slot shows no balloon at all.
    TSlotButton* free = m_form->slotButton(5);
    QTest::mouseMove(free, free->rect().center());
    QHelpEvent freeHelp(QEvent::ToolTip, free->rect().center(), free->mapToGlobal(free->rect().center()));
    QApplication::sendEvent(free, &freeHelp);
    // The first slot's balloon may still be up at this point, so its going is waited for; no
    // balloon object at all is as good as a hidden one.
    QTRY_VERIFY(!BalloonHint::current() || !BalloonHint::current()->isVisible());
    m_form->hide();
}

void TestForm1::clockFollowsTimer2()
{
    QCOMPARE(m_form->clock()->time(), QTime(0, 0));
    // Called directly instead of waiting a second for the timer. The check before it shows that
    // the clock stood at midnight until then.
    m_form->Timer2Timer();
    QVERIFY(std::abs(m_form->clock()->time().secsTo(QTime::currentTime())) <= 2);
}

void TestForm1::failedTickShowsOneBoxAndRecovers()
{
    insertOrder(*m_db, yardOrder(4001, 1, "O", "BRA2E19"));
    tick();
    QCOMPARE(label(*m_form, "lblQtAprovacao"), QStringLiteral("01"));

    // The table goes away: each tick fails, but the board keeps its last state and one box.
    m_db->exec(QStringLiteral("RENAME TABLE pedido TO pedido_away"));
    bool putBack = false;
    // A failed check returns from the test early; the guard then renames the table back, as later
    // tests share it. The flag keeps it from a second rename once the test has done its own.
    const auto putBackOnFailure = qScopeGuard([&] {
        if (!putBack)
            m_db->exec(QStringLiteral("RENAME TABLE pedido_away TO pedido"));
    });
    QSignalSpy refreshed(m_form.get(), &TForm1::refreshed);
    // Three failures in a row, so that a box for each would show up in the count below. That the
    // ticks go on with the box open also shows that it does not block them.
    for (int i = 0; i < 3; ++i)
        tick();
    QCOMPARE(refreshed.size(), 3);
    QCOMPARE(refreshed[2][0].toBool(), false);
    QVERIFY(m_form->errorBox());
    QVERIFY(m_form->errorBox()->isVisible());
    // The leading :: is needed: inside the class the plain name means the test function.
    QCOMPARE(m_form->errorBox()->windowTitle(), ::applicationTitle());
    QCOMPARE(m_form->errorBox()->icon(), QMessageBox::Critical);
    QVERIFY2(m_form->errorBox()->text().contains(QStringLiteral("pedido")), qPrintable(m_form->errorBox()->text()));
    QCOMPARE(LoopWatch::openBoxes(), 1);
    QCOMPARE(m_form->slotButton(0)->text(), QStringLiteral("BRA2E19"));
    QCOMPARE(label(*m_form, "lblQtAprovacao"), QStringLiteral("01"));

    // Repaired: the next tick shows the yard and closes the box by itself.
    m_db->exec(QStringLiteral("RENAME TABLE pedido_away TO pedido"));
    putBack = true;
    // The status changes along with the repair, so the counters checked below differ from those
    // kept during the fault; stale ones would otherwise pass.
    m_db->exec(QStringLiteral("UPDATE pedido SET status = 'R'"));
    tick();
    QTRY_VERIFY(!m_form->errorBox());
    QCOMPARE(label(*m_form, "lblQtAguardando"), QStringLiteral("01"));
    QCOMPARE(label(*m_form, "lblQtAprovacao"), QStringLiteral("00"));
}

void TestForm1::lostConnectionIsReopened()
{
    insertOrder(*m_db, yardOrder(4001, 1, "A", "BRA2E19"));
    tick();
    m_db->exec(QStringLiteral("UPDATE pedido SET placa = 'NEW1P23'"));
    // Kill every session of the board's user but ours.
    m_db->killSessions(QStringLiteral("db = 'tolmara'"));
    // A single tick has to notice the dead session, reconnect and read the new plate; a failure
    // first and a recovery one tick later would leave the box open here.
    tick();
    QVERIFY(!m_form->errorBox());
    QCOMPARE(m_form->slotButton(0)->text(), QStringLiteral("NEW1P23"));
}

void TestForm1::unreachableServerFailsCreation()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("my.cnf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[client]\nport=1\n");
    // Closing writes the buffered text to disk, which must happen before the form is given the
    // file's name.
    file.close();
    ConnectionSettings settings;
    settings.optionFile = file.fileName();
    // The error must leave the constructor as an exception. A form that was created all the same
    // and reported it in a box at a later tick would fail this test.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, OpenBoard{settings});
}

// The class is declared in a source file, not a header, so the moc output for its Q_OBJECT has to
// be included at the end, after the class.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
