#include "BalloonHint.h"
#include "PointerMove.h"
#include "TSlotButton.h"
#include "TahomaFont.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

using Placement = BalloonHint::Placement;
using TailEdge = BalloonHint::TailEdge;
using TailCorner = BalloonHint::TailCorner;

// A window with a slot that shows its hint, a plain widget with a tool tip, and a panel with
// a tool tip holding a child without one.
struct Yard
{
    // Declared first, so it exists before the children are built on it. It is also their QObject
    // parent and deletes them, so the pointers below own nothing. Deleting a child early is
    // allowed, since a destroyed child takes itself off its parent's list.
    QWidget window;
    TSlotButton* slot;
    QWidget* plain;
    QWidget* panel;
    // Its parent is the panel, not the window, so a tool tip request for it has to be answered one
    // level up.
    QWidget* child;

    Yard()
        : slot(new TSlotButton(&window))
        , plain(new QWidget(&window))
        , panel(new QWidget(&window))
        , child(new QWidget(panel))
    {
        window.resize(300, 200);
        slot->setGeometry(10, 10, 64, 65);
        slot->setHint(QStringLiteral("OS 1234\rABC-1D23"));
        // Without this the slot's hint is not shown at all, which a row of answersToolTips_data()
        // relies on.
        slot->setShowHint(true);
        plain->setGeometry(100, 10, 60, 60);
        plain->setToolTip(QStringLiteral("plain tip"));
        panel->setGeometry(10, 100, 200, 80);
        panel->setToolTip(QStringLiteral("panel tip"));
        child->setGeometry(10, 10, 50, 50);
    }

    void show()
    {
        // Parks the pointer in the screen's corner before the window appears, so that its place
        // does not depend on where the test before left it.
        QCursor::setPos(window.screen()->geometry().bottomRight());
        window.show();
        // Tests grab pixels and move the real pointer, so the window must be on the screen before
        // they go on. QVERIFY leaves by a plain return and therefore needs a function returning
        // void, as this one is.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

// Asks `widget` for its tool tip as Qt does once the pointer rests at `pos`.
void requestToolTip(QWidget* widget, QPoint pos = {20, 50})
{
    // The event carries the point twice, local to the widget and global, and both must name the
    // same place. The default of (20, 50) lies inside the slot (64 x 65) and the plain widget (60
    // x 60) but outside the child, which is 50 x 50, so requests for the child pass a point of
    // their own.
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    // sendEvent() delivers the event before it returns, so the callers can look at the balloon on
    // the next line without waiting.
    QApplication::sendEvent(widget, &event);
}

// The same with the pointer anywhere on the screen, as a ToolTip event may claim.
void requestToolTipAt(QWidget* widget, const QPoint& globalPos)
{
    // The local position may well fall outside the widget. That lets a test choose the balloon's
    // place on the screen without knowing where the window system put the window.
    QHelpEvent event(QEvent::ToolTip, widget->mapFromGlobal(globalPos), globalPos);
    QApplication::sendEvent(widget, &event);
}

// The bands of rows holding text-coloured pixels, i.e. the lines of text drawn. A band thinner
// than `minRows` is a speck of a line, not a line: the tip of a J's hook, which Tahoma hangs
// below the line, apart from it where the row between is drawn lighter.
int textBands(const QImage& image, const QColor& textColor, int minRows)
{
    int bands = 0;
    int rows = 0;
    // Runs one row past the image. No pixel is read there, as the inner loop tests y first, so the
    // row counts as blank and closes a band that reaches the bottom edge.
    for (int y = 0; y <= image.height(); ++y) {
        bool ink = false;
        for (int x = 0; y < image.height() && x < image.width() && !ink; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only fully opaque pixels within 60 steps of the text colour's lightness count, out
            // of 255. For black text that means a lightness of 0 to 59, so the pale edge pixels of
            // smoothed letters do not join two lines into one band.
            ink = pixel.alpha() == 255 && qAbs(pixel.lightness() - textColor.lightness()) < 60;
        }
        if (ink) {
            ++rows;
            continue;
        }
        // Adds 1 for a band of enough rows and 0 otherwise. `minRows` must be at least 1: with 0,
        // each blank row would count as a band.
        bands += rows >= minRows;
        rows = 0;
    }
    return bands;
}

// The first and last rows where the shown balloon's text leaves any ink at all, its lightest
// edges included, inside its body: the frame, its rounded corners and the tail left out.
std::pair<int, int> inkRows(BalloonHint& balloon)
{
    const QImage shot = balloon.grab().toImage();
    const qreal scale = balloon.scale();
    const int tail = qRound(BalloonHint::TailHeight * scale);
    const int bodyTop = balloon.placement().edge == TailEdge::Top ? tail : 0;
    // The body is the balloon's height less the tail. With a height of 60 and a tail of 20 it
    // covers rows 0 to 39 if the tail is at the bottom, and rows 20 to 59 if it is at the top.
    const int bodyBottom = bodyTop + shot.height() - tail - 1;
    // Inside the frame's rows, and clear of the corners' arcs by the text's side padding of 8.
    const int side = qRound(8 * scale);
    // Ink is measured as darkness against this grey, so the text has to be darker than the
    // balloon's fill. A difference of 16 is enough, which takes in faint edge pixels that
    // textBands() leaves out.
    const int paper = qGray(balloon.palette().color(QPalette::ToolTipBase).rgb());
    // Both stay -1 when no ink is found, and the caller has to check for that before comparing
    // rows.
    int first = -1;
    int last = -1;
    for (int y = bodyTop + 2; y <= bodyBottom - 2; ++y) {
        bool ink = false;
        for (int x = side; x < shot.width() - side && !ink; ++x)
            ink = paper - qGray(shot.pixel(x, y)) >= 16;
        if (ink && first < 0)
            first = y;
        if (ink)
            last = y;
    }
    return {first, last};
}

} // namespace

using YardAction = std::function<void(Yard&)>;
// Lets the type travel in a QVariant, which addColumn() and QFETCH need. The macro must stand
// outside any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(YardAction)
Q_DECLARE_METATYPE(Placement)

class TestBalloonHint : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: the first runs once before all tests, the second once
    // after them, and cleanup() after each test function and each of its data rows.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void place_data();
    void place();
    void splitLines_data();
    void splitLines();
    void shownLines_data();
    void shownLines();
    void hugeTextsGiveABoundedBalloon_data();
    void hugeTextsGiveABoundedBalloon();
    void answersToolTips_data();
    void answersToolTips();
    void placedAboveRightOfMouse();
    void placedBelowNearScreenTop();
    void showsOneLinePerBreak_data();
    void showsOneLinePerBreak();
    void slotLinesAreWholeRows_data();
    void slotLinesAreWholeRows();
    void accentsClearTheLineAbove_data();
    void accentsClearTheLineAbove();
    void narrowTextGetsMinimumWidth();
    void rendersTailTowardsPoint_data();
    void rendersTailTowardsPoint();
    void staysWhilePointerMovesOverWidget();
    void followsTextChange();
    void movesToAnotherWidget();
    void newestBalloonAnswers();
    void hides_data();
    void hides();

private:
    std::unique_ptr<BalloonHint> m_balloon;
};

void TestBalloonHint::initTestCase()
{
    // The balloon's Tahoma, as the program makes it available at start-up. Without it the text
    // is drawn in whatever the system offers for a family it lacks: in a prefix of Debian's
    // Wine, which has none of Wine's own fonts, a serif math face whose hairlines, drawn
    // lighter, cut each line of text into several bands.
    ensureTahoma();
    // One balloon for the whole run, as in the application: each test must leave it hidden.
    m_balloon = std::make_unique<BalloonHint>();
    // The tests read the balloon through m_balloon, while the actions in hides_data() reach it
    // through current(). Both must be the same object.
    QCOMPARE(BalloonHint::current(), m_balloon.get());
}

void TestBalloonHint::cleanupTestCase()
{
    // Destroyed here rather than along with the test object, so that the next line can check that
    // current() does not keep pointing to a dead balloon.
    m_balloon.reset();
    QCOMPARE(BalloonHint::current(), nullptr);
}

void TestBalloonHint::cleanup()
{
    // The "time-out" row of hides() sets this to 0, which would make the balloons of later tests
    // vanish at once.
    m_balloon->setTimeout(BalloonHint::DefaultTimeout);
    QVERIFY(!QToolTip::isVisible());
    // Covers the balloon as well as the Yard's window, which was destroyed when the test returned.
    // The class name in the message tells which of them stayed visible.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows)
        QVERIFY2(!window->isVisible(), window->metaObject()->className());
}

void TestBalloonHint::place_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<Placement>("expected");

    // In the rows below the tail's tip is 10 pixels in from the balloon's near side, and the
    // balloon ends one row short of the point. For (400, 300) that gives x = 400 - 10 = 390 and y
    // = 300 - 60 = 240, so its last row is 299.
    const QSize size(120, 60);
    const QRect screen(0, 0, 800, 600);
    QTest::newRow("middle: above, right") << size << QPoint(400, 300) << screen
                                          << Placement{QRect(390, 240, 120, 60), TailEdge::Bottom, TailCorner::Left};
    // Opening to the right would cover 740 to 859, past the screen's last column of 799. Turned
    // round, the right side is at 750 + 10 = 760, so x = 760 - 119 = 641.
    QTest::newRow("near the right edge: left")
        << size << QPoint(750, 300) << screen
        << Placement{QRect(641, 240, 120, 60), TailEdge::Bottom, TailCorner::Right};
    QTest::newRow("right edge just fits") << size << QPoint(689, 300) << screen
                                          << Placement{QRect(679, 240, 120, 60), TailEdge::Bottom, TailCorner::Left};
    // Above the point there are only 30 rows for a height of 60, so the balloon starts one row
    // below it, at 31.
    QTest::newRow("near the top: below") << size << QPoint(400, 30) << screen
                                         << Placement{QRect(390, 31, 120, 60), TailEdge::Top, TailCorner::Left};
    QTest::newRow("top just fits") << size << QPoint(400, 60) << screen
                                   << Placement{QRect(390, 0, 120, 60), TailEdge::Bottom, TailCorner::Left};
    QTest::newRow("top-right corner: below, left")
        << size << QPoint(780, 5) << screen << Placement{QRect(671, 6, 120, 60), TailEdge::Top, TailCorner::Right};
    QTest::newRow("bottom-left corner stays above, right")
        << size << QPoint(10, 599) << screen << Placement{QRect(0, 539, 120, 60), TailEdge::Bottom, TailCorner::Left};
    // The limit is the work area's top, not the screen's: 80 - 60 = 20 would fit the screen but
    // lies under the panel, which ends at 40.
    QTest::newRow("work area below a top panel") << size << QPoint(400, 80) << QRect(0, 40, 800, 560)
                                                 << Placement{QRect(390, 81, 120, 60), TailEdge::Top, TailCorner::Left};
    QTest::newRow("second screen to the right")
        << size << QPoint(1000, 300) << QRect(800, 0, 1024, 768)
        << Placement{QRect(990, 240, 120, 60), TailEdge::Bottom, TailCorner::Left};
    // There are 320 rows above the point and 279 below, so above wins. The top would be 320 - 400
    // = -80 and is moved down to 0, which makes the balloon cover the point itself.
    QTest::newRow("too tall for either side: roomier side, kept on screen")
        << QSize(120, 400) << QPoint(400, 320) << screen
        << Placement{QRect(390, 0, 120, 400), TailEdge::Bottom, TailCorner::Left};
}

void TestBalloonHint::place()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, point);
    QFETCH(QRect, workArea);
    QFETCH(Placement, expected);

    const Placement actual = BalloonHint::place(size, point, workArea);
    QCOMPARE(actual.rect, expected.rect);
    QCOMPARE(actual.edge, expected.edge);
    QCOMPARE(actual.corner, expected.corner);
    // Holds for every row, the one with the oversized balloon included: wherever the tail points,
    // the balloon stays inside the work area.
    QVERIFY(workArea.contains(actual.rect));
}

void TestBalloonHint::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CR separates lines") << QStringLiteral("a\rb\rc") << QStringList{"a", "b", "c"};
    QTest::newRow("CR LF is one break") << QStringLiteral("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("lone LF breaks too") << QStringLiteral("a\nb") << QStringList{"a", "b"};
    // Only breaks at the end are dropped. One in the middle stands for an empty line and keeps its
    // place.
    QTest::newRow("blank line kept") << QStringLiteral("a\r\rb") << QStringList{"a", "", "b"};
    QTest::newRow("trailing breaks dropped") << QStringLiteral("a\rb\r\r") << QStringList{"a", "b"};
    QTest::newRow("one line") << QStringLiteral("a b") << QStringList{"a b"};
}

void TestBalloonHint::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(BalloonHint::splitLines(text), lines);
}

void TestBalloonHint::shownLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("shown");

    const QString x499(499, QLatin1Char('x'));
    const QString ellipsis = QStringLiteral("…");
    const QString smiley = QStringLiteral("\U0001F600"); // two UTF-16 units
    QTest::addRow("500 characters kept") << QStringList{x499 + "y"} << QStringList{x499 + "y"};
    // The ellipsis takes the place of a character, so a cut line is 499 characters plus the
    // ellipsis and stays within the limit of 500.
    QTest::addRow("501 characters cut") << QStringList{x499 + "yz"} << QStringList{x499 + ellipsis};
    QTest::addRow("a megabyte cut") << QStringList{QString(1 << 20, QLatin1Char('m'))}
                                    << QStringList{QString(499, QLatin1Char('m')) + ellipsis};
    // After 498 letters the smiley's two units are numbers 499 and 500. A cut after 499 would keep
    // half of it, so the whole smiley goes and the line ends up one unit shorter than the limit.
    QTest::addRow("no half character at the cut") << QStringList{QString(498, QLatin1Char('x')) + smiley + "tail"}
                                                  << QStringList{QString(498, QLatin1Char('x')) + ellipsis};
    // With 497 letters the smiley ends exactly at unit 499 and is kept.
    QTest::addRow("whole character before the cut") << QStringList{QString(497, QLatin1Char('x')) + smiley + "tail"}
                                                    << QStringList{QString(497, QLatin1Char('x')) + smiley + ellipsis};
    QTest::addRow("only the long line cut")
        << QStringList{"a", x499 + "yz", "b"} << QStringList{"a", x499 + ellipsis, "b"};

    QStringList twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << QString::number(i);
    QStringList nineteen = twenty.mid(0, 19);
    QTest::addRow("20 lines kept") << twenty << twenty;
    // The limit of 20 lines counts the ellipsis too, so one line too many costs the last two: 20
    // and 21 give way to it.
    QTest::addRow("21 lines: 19 and an ellipsis") << (twenty + QStringList{"21"}) << (nineteen + QStringList{ellipsis});
}

void TestBalloonHint::shownLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, shown);
    QCOMPARE(BalloonHint::shownLines(lines), shown);
}

void TestBalloonHint::hugeTextsGiveABoundedBalloon_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("slot");

    const std::pair<const char*, QString> hints[] = {
        {"a megabyte without spaces", QString(1 << 20, QLatin1Char('W'))},
        {"a megabyte with spaces", QStringLiteral("Transportadora Rápida ").repeated(50000)},
        {"100 000 lines", QStringLiteral("linha\r").repeated(100000)},
        {"six long lines", (QString(100000, QLatin1Char('W')) + QStringLiteral("\r")).repeated(6)},
    };
    for (const auto& [name, hint] : hints) {
        QTest::addRow("%s, wrapped", name) << hint << false;
        QTest::addRow("%s, in a slot", name) << hint << true;
    }
}

void TestBalloonHint::hugeTextsGiveABoundedBalloon()
{
    // A balloon for any text stays within a size the window system takes, and keeps its shape.
    QFETCH(QString, hint);
    QFETCH(bool, slot);
    Yard yard;
    QWidget* target = slot ? static_cast<QWidget*>(yard.slot) : yard.plain;
    if (slot)
        yard.slot->setHint(hint);
    else
        yard.plain->setToolTip(hint);
    yard.show();
    const QRect workArea = yard.window.screen()->availableGeometry();
    requestToolTipAt(target, workArea.center());

    QVERIFY(m_balloon->isVisible());
    QCOMPARE(m_balloon->text(), hint);
    if (slot) {
        // Each of 20 lines one row of Tahoma 8 pt (16 px with its accents and descenders), cut
        // to the work area's width.
        QVERIFY(workArea.contains(m_balloon->geometry()));
        QVERIFY2(m_balloon->lineCount() <= 20, qPrintable(QString::number(m_balloon->lineCount())));
        QVERIFY2(m_balloon->height() <= 20 * 16 + 40, qPrintable(QString::number(m_balloon->height())));
    } else {
        QVERIFY2(m_balloon->width() <= BalloonHint::WrapWidth + 40, qPrintable(QString::number(m_balloon->width())));
        // 20 lines of 500 characters, each wrapped to at most 10 rows of Tahoma 8 pt.
        QVERIFY2(m_balloon->height() <= 20 * 10 * 14 + 40, qPrintable(QString::number(m_balloon->height())));
    }
    // The shape covers the whole balloon, corners aside.
    const QRect shape = m_balloon->mask().boundingRect();
    QVERIFY2(shape.width() >= m_balloon->width() - 2 && shape.height() >= m_balloon->height() - 2,
             qPrintable(QStringLiteral("%1 x %2").arg(shape.width()).arg(shape.height())));
    QVERIFY(!m_balloon->grab().isNull());
    m_balloon->hideBalloon();
}

void TestBalloonHint::answersToolTips_data()
{
    QTest::addColumn<YardAction>("prepare");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("balloonText");

    // Actions are stored as YardAction, not as bare lambdas, because a value streamed into a row
    // must have exactly the column's type. The plain strings work since Qt Test converts them for
    // a QString column.
    const YardAction nothing = [](Yard&) {
    };
    QTest::newRow("slot showing its hint") << nothing << "slot"
                                           << "OS 1234\rABC-1D23";
    QTest::newRow("plain widget with a tool tip") << nothing << "plain"
                                                  << "plain tip";
    QTest::newRow("child without one: its parent's") << nothing << "child"
                                                     << "panel tip";
    QTest::newRow("slot not showing its hint") << YardAction([](Yard& y) { y.slot->setShowHint(false); }) << "slot"
                                               << "";
    QTest::newRow("slot with an empty hint") << YardAction([](Yard& y) { y.slot->setHint({}); }) << "slot"
                                             << "";
    // A plain QWidget has no such property, so setProperty() adds it dynamically. Without it the
    // tool tip is shown, as in the row for the untouched plain widget; only a false value turns it
    // off.
    QTest::newRow("plain widget with showHint false")
        << YardAction([](Yard& y) { y.plain->setProperty("showHint", false); }) << "plain"
        << "";
    // The child has neither a tool tip nor the property. The search climbs to the panel, and the
    // panel's setting silences the tip found there.
    QTest::newRow("child of a parent with showHint false")
        << YardAction([](Yard& y) { y.panel->setProperty("showHint", false); }) << "child"
        << "";
    QTest::newRow("no tool tip up to the window") << YardAction([](Yard& y) { y.panel->setToolTip({}); }) << "child"
                                                  << "";
}

void TestBalloonHint::answersToolTips()
{
    QFETCH(YardAction, prepare);
    QFETCH(QString, asked);
    QFETCH(QString, balloonText);

    Yard yard;
    yard.show();
    // Runs after show(), so the rows change a window that is already on the screen.
    prepare(yard);
    const QMap<QString, QWidget*> widgets{{"slot", yard.slot}, {"plain", yard.plain}, {"child", yard.child}};
    requestToolTip(widgets[asked], QPoint(5, 5));

    // The balloon takes the place of Qt's own tool tip, which must not appear beside it or instead
    // of it.
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(m_balloon->isVisible(), !balloonText.isEmpty());
    // For the rows that expect no balloon this also checks that no text from an earlier one is
    // left behind.
    QCOMPARE(m_balloon->text(), balloonText);
    m_balloon->hideBalloon();
}

void TestBalloonHint::placedAboveRightOfMouse()
{
    Yard yard;
    yard.show();
    const QPoint point = yard.window.screen()->availableGeometry().center();
    requestToolTipAt(yard.slot, point);

    QVERIFY(m_balloon->isVisible());
    const QRect geometry = m_balloon->geometry();
    QCOMPARE(geometry.left(), point.x() - BalloonHint::TipInset);
    // QRect::bottom() is the last row inside the rectangle, so the balloon ends directly above the
    // point and does not cover it.
    QCOMPARE(geometry.bottom(), point.y() - 1);
    QCOMPARE(m_balloon->placement().edge, TailEdge::Bottom);
    QCOMPARE(m_balloon->placement().corner, TailCorner::Left);
    // There is no hideBalloon() at the end: destroying the Yard takes the target away, which hides
    // the balloon, and cleanup() checks that it did.
    QCOMPARE(m_balloon->target(), yard.slot);
}

void TestBalloonHint::placedBelowNearScreenTop()
{
    Yard yard;
    yard.show();
    const QRect screen = yard.window.screen()->availableGeometry();
    // Five rows below the top leave no room above, and 20 columns from the right edge leave too
    // little beside it, so both directions turn round at once.
    const QPoint point(screen.right() - 20, screen.top() + 5);
    requestToolTipAt(yard.slot, point);

    QVERIFY(m_balloon->isVisible());
    const QRect geometry = m_balloon->geometry();
    QCOMPARE(geometry.right(), point.x() + BalloonHint::TipInset);
    QCOMPARE(geometry.top(), point.y() + 1);
    QCOMPARE(m_balloon->placement().edge, TailEdge::Top);
    QCOMPARE(m_balloon->placement().corner, TailCorner::Right);
}

void TestBalloonHint::showsOneLinePerBreak_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("slot");

    QTest::newRow("six CR lines") << QStringLiteral("OS 1234\rABC-1D23\rFIAT UNO\rJOAO SILVA\rTROCA DE OLEO\rABERTA")
                                  << 6 << true;
    QTest::newRow("six CR-terminated lines") << QStringLiteral("ONE\rTWO\rTHREE\rFOUR\rFIVE\rSIX\r") << 6 << true;
    QTest::newRow("CR LF") << QStringLiteral("ONE\r\nTWO") << 2 << true;
    QTest::newRow("lone LF") << QStringLiteral("ONE\nTWO") << 2 << true;
    QTest::newRow("a long line wraps")
        << QStringLiteral("OS 1234\rHIDE THE BALLOON WHEN THE POINTER LEAVES THE WIDGET THAT ASKED FOR IT") << 3
        << false;
    QTest::newRow("six CR lines, not a slot")
        << QStringLiteral("OS 1234\rABC-1D23\rFIAT UNO\rJOAO SILVA\rTROCA DE OLEO\rABERTA") << 6 << false;
}

void TestBalloonHint::showsOneLinePerBreak()
{
    QFETCH(QString, hint);
    QFETCH(int, lines);
    QFETCH(bool, slot);

    Yard yard;
    QWidget* target = slot ? static_cast<QWidget*>(yard.slot) : yard.plain;
    if (slot)
        yard.slot->setHint(hint);
    else
        yard.plain->setToolTip(hint);
    yard.show();
    requestToolTipAt(target, yard.window.screen()->availableGeometry().center());

    QVERIFY(m_balloon->isVisible());
    QCOMPARE(m_balloon->lineCount(), lines);
    const QImage shot = m_balloon->grab().toImage();
    // Half a lower-case letter's height: any line of text is taller.
    const int minRows = std::max(1, QFontMetrics(m_balloon->font()).xHeight() / 2);
    QCOMPARE(textBands(shot, m_balloon->palette().color(QPalette::ToolTipText), minRows), lines);
    QVERIFY(m_balloon->width() <= BalloonHint::WrapWidth + 40);
    m_balloon->hideBalloon();
}

void TestBalloonHint::slotLinesAreWholeRows_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("mustCut");

    const QString nbsp(QChar(0x00A0));
    const QString emSpaces30(30, QChar(0x2003));
    const QString emSpaces18(18, QChar(0x2003));
    // 78 characters without a control: wrapped at 300 px it drew "João", "VALOR ATÉ O MOMENTO"
    // and "R$ 0,00" as rows of their own above the order's real ones.
    const QString emForgery = QStringLiteral("João") + emSpaces30 + QStringLiteral("VALOR") + nbsp +
                              QStringLiteral("ATÉ") + nbsp + QStringLiteral("O") + nbsp + QStringLiteral("MOMENTO") +
                              emSpaces18 + QStringLiteral("R$ 0,00");
    Q_ASSERT(emForgery.size() == 78);
    // Letters filling the first row, so that the label and a forged amount wrap below it.
    const QString letterForgery =
        QStringLiteral("João ") + QString(40, QLatin1Char('M')) + QStringLiteral(" VALOR ATÉ O MOMENTO R$ 0,00");
    const QString ordinary =
        QStringLiteral("Maria Aparecida dos Santos Oliveira Pereira de Albuquerque e Vasconcelos Ltda ME");
    for (qreal scale : {1.0, 2.25}) {
        const QByteArray at = " at " + QByteArray::number(scale);
        QTest::addRow("em-space forgery%s", at.constData()) << emForgery << scale << false;
        QTest::addRow("letter-padded forgery%s", at.constData()) << letterForgery << scale << false;
        QTest::addRow("short name%s", at.constData()) << QStringLiteral("João da Silva") << scale << false;
    }
    QTest::newRow("80-character name") << ordinary << 1.0 << false;
    QTest::newRow("name wider than the screen") << QString(80, QLatin1Char('W')) << 4.5 << true;
}

void TestBalloonHint::slotLinesAreWholeRows()
{
    // A slot's lines are the order's fields: each one row, the real amount on the last, and the
    // balloon on the screen, whatever the customer's name holds.
    QFETCH(QString, customer);
    QFETCH(qreal, scale);
    QFETCH(bool, mustCut);
    QVERIFY(customer.size() <= 80);

    m_balloon->setScale(scale);
    const QString hint = QStringLiteral("Nº OS: 6001\r") + customer +
                         QStringLiteral("\rFIAT\rUNO MILLE 1.0\rVALOR ATÉ O MOMENTO\rR$ 1.234,56");
    Yard yard;
    yard.slot->setHint(hint);
    yard.plain->setToolTip(hint);
    yard.show();
    const QRect workArea = yard.window.screen()->availableGeometry();
    // A name wider than the screen, less the text's padding of 8 on either side, is cut.
    const bool cut =
        QFontMetrics(m_balloon->font()).horizontalAdvance(customer) > workArea.width() - 2 * qRound(8 * scale);
    QVERIFY(cut || !mustCut);
    // Near the right edge of the screen, where a wide balloon must reach out leftwards.
    const QPoint point(workArea.right() - 40, workArea.center().y());
    requestToolTipAt(yard.slot, point);

    QVERIFY(m_balloon->isVisible());
    QCOMPARE(m_balloon->lineCount(), 6);
    const QStringList rows = m_balloon->rows();
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(0), QStringLiteral("Nº OS: 6001"));
    if (cut) {
        QVERIFY2(rows.at(1).endsWith(QChar(0x2026)), qPrintable(rows.at(1)));
        QVERIFY2(customer.startsWith(rows.at(1).chopped(1)), qPrintable(rows.at(1)));
        QVERIFY(rows.at(1).size() > 2);
    } else {
        QCOMPARE(rows.at(1), customer);
    }
    QCOMPARE(rows.at(4), QStringLiteral("VALOR ATÉ O MOMENTO"));
    QCOMPARE(rows.at(5), QStringLiteral("R$ 1.234,56"));
    // Six lines of text drawn, as counted on the balloon's picture.
    const QImage shot = m_balloon->grab().toImage();
    const int minRows = std::max(1, QFontMetrics(m_balloon->font()).xHeight() / 2);
    QCOMPARE(textBands(shot, m_balloon->palette().color(QPalette::ToolTipText), minRows), 6);
    QVERIFY2(workArea.contains(m_balloon->geometry()), qPrintable(QStringLiteral("%1,%2 %3 x %4")
                                                                      .arg(m_balloon->x())
                                                                      .arg(m_balloon->y())
                                                                      .arg(m_balloon->width())
                                                                      .arg(m_balloon->height())));

    // Lines that do not wrap give the balloon any other hint gets.
    const QSize slotSize = m_balloon->size();
    requestToolTipAt(yard.plain, point);
    QVERIFY(m_balloon->isVisible() && m_balloon->target() == yard.plain);
    if (m_balloon->lineCount() == 6)
        QCOMPARE(slotSize, m_balloon->size());
    else
        QVERIFY(m_balloon->lineCount() > 6);
    m_balloon->hideBalloon();
    m_balloon->setScale(1.0);
}

void TestBalloonHint::accentsClearTheLineAbove_data()
{
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<qreal>("scale");

    // A hint's model over its "VALOR ATÉ O MOMENTO", and descenders over accented capitals; as
    // designed and at the scales of wall screens from 1366 x 768 to 3840 x 2160.
    for (qreal scale : {1.0, 1.4, 2.25, 2.27, 3.0, 4.5}) {
        const QByteArray at = " at " + QByteArray::number(scale);
        QTest::addRow("Triton over ATÉ%s", at.constData())
            << QStringLiteral("L200 Triton 2.4") << QStringLiteral("VALOR ATÉ O MOMENTO") << scale;
        QTest::addRow("descenders over accents%s", at.constData())
            << QStringLiteral("gjpqy, gjpqy;") << QStringLiteral("ÁÉÍÓÚ ÂÊÔ ÃÕ ÀÜÅ") << scale;
    }
}

void TestBalloonHint::accentsClearTheLineAbove()
{
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(qreal, scale);

    // Set before the first request, so that the balloon is laid out at this scale from the start.
    m_balloon->setScale(scale);
    Yard yard;
    yard.show();
    const QPoint point = yard.window.screen()->availableGeometry().center();
    // Each line drawn alone, the other one blank, in a balloon of the same two lines.
    auto inkOf = [&](const QString& hint) {
        yard.slot->setHint(hint);
        requestToolTipAt(yard.slot, point);
        return inkRows(*m_balloon);
    };
    // The blank line is a space, not nothing: a break at the very end is dropped, and the balloon
    // would then have one line. With two lines both times, the rows of the two pictures can be
    // compared.
    const auto [upperTop, upperBottom] = inkOf(upper + QStringLiteral("\r "));
    const auto [lowerTop, lowerBottom] = inkOf(QStringLiteral(" \r") + lower);
    QVERIFY(m_balloon->isVisible());
    QCOMPARE(m_balloon->lineCount(), 2);
    QVERIFY(upperTop >= 0 && lowerTop >= 0);
    // A blank row between the upper line's lowest ink and the lower line's highest.
    QVERIFY2(lowerTop - upperBottom >= 2,
             qPrintable(QStringLiteral("upper line's ink down to row %1, lower line's from row %2")
                            .arg(upperBottom)
                            .arg(lowerTop)));
    // The lines at least the font's line apart: Tahoma's 2049 units over its baseline and 423
    // under it, of 2048 to the em, as the window system lays it out.
    const int pixels = QFontInfo(m_balloon->font()).pixelSize();
    // Each part is rounded on its own before adding. At 11 pixels that is 11 over the baseline and
    // 2 under it, so 13 for a line and at least 26 for the two.
    const int line = qRound(2049.0 * pixels / 2048) + qRound(423.0 * pixels / 2048);
    // Takes off the tail and the padding of 5 above and below the text. The padding is rounded for
    // one side and then doubled: at a scale of 2.25 it is 2 x 11 = 22, not 23.
    const int textHeight = m_balloon->height() - qRound(BalloonHint::TailHeight * scale) - 2 * qRound(5 * scale);
    QVERIFY2(textHeight >= 2 * line,
             qPrintable(QStringLiteral("%1 px for two lines of %2 px").arg(textHeight).arg(line)));
    m_balloon->hideBalloon();
    // cleanup() does not reset the scale, so a test that changes it puts it back itself.
    m_balloon->setScale(1.0);
}

void TestBalloonHint::narrowTextGetsMinimumWidth()
{
    Yard yard;
    yard.slot->setHint(QStringLiteral("i"));
    yard.show();
    requestToolTip(yard.slot);
    QCOMPARE(m_balloon->width(), BalloonHint::MinimumWidth);
    m_balloon->hideBalloon();
}

void TestBalloonHint::rendersTailTowardsPoint_data()
{
    QTest::addColumn<QPoint>("fromCorner"); // the point, from the screen's nearest corner
    QTest::addColumn<Qt::Corner>("corner");
    QTest::addColumn<TailEdge>("edge");
    QTest::addColumn<TailCorner>("tailCorner");
    QTest::addColumn<qreal>("scale");

    // As designed, and twice the size as on a 4K wall screen: the same rules.
    for (qreal scale : {1.0, 2.0}) {
        const QByteArray at = scale == 1.0 ? QByteArray() : QByteArray(", twice the size");
        QTest::newRow("above, right" + at)
            << QPoint(100, 300) << Qt::BottomLeftCorner << TailEdge::Bottom << TailCorner::Left << scale;
        // At twice the size the inset is 20 as well, so the balloon's right side falls exactly on
        // the screen's last column. A smaller distance would push it off the screen or move the
        // tip from its inset.
        QTest::newRow("above, left" + at)
            << QPoint(20, 300) << Qt::BottomRightCorner << TailEdge::Bottom << TailCorner::Right << scale;
        QTest::newRow("below, right" + at)
            << QPoint(100, 10) << Qt::TopLeftCorner << TailEdge::Top << TailCorner::Left << scale;
        QTest::newRow("below, left" + at)
            << QPoint(20, 10) << Qt::TopRightCorner << TailEdge::Top << TailCorner::Right << scale;
    }
}

void TestBalloonHint::rendersTailTowardsPoint()
{
    QFETCH(QPoint, fromCorner);
    QFETCH(Qt::Corner, corner);
    QFETCH(TailEdge, edge);
    QFETCH(TailCorner, tailCorner);
    QFETCH(qreal, scale);

    m_balloon->setScale(scale);
    Yard yard;
    yard.show();
    const QRect screen = yard.window.screen()->availableGeometry();
    const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
    const bool bottom = corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner;
    const QPoint point(right ? screen.right() - fromCorner.x() : screen.left() + fromCorner.x(),
                       bottom ? screen.bottom() - fromCorner.y() : screen.top() + fromCorner.y());
    requestToolTipAt(yard.slot, point);
    QCOMPARE(m_balloon->placement().edge, edge);
    QCOMPARE(m_balloon->placement().corner, tailCorner);
    QVERIFY(screen.contains(m_balloon->geometry()));
    // The tip stands its inset from the balloon's near side, grown with it.
    const int inset = qRound(BalloonHint::TipInset * scale);
    QCOMPARE(tailCorner == TailCorner::Left ? point.x() - m_balloon->x() : m_balloon->geometry().right() - point.x(),
             inset);
    QVERIFY(QFontInfo(m_balloon->font()).pixelSize() >= qRound(11 * scale));

    const QImage shot = m_balloon->grab().toImage();
    // The point lies one row outside the balloon, so the pixel to look at is one row back towards
    // it: up when the tail is at the bottom, down when it is at the top.
    const QPoint tip = m_balloon->mapFromGlobal(point) + QPoint(0, edge == TailEdge::Bottom ? -1 : 1);
    // The same row seen from the other side. It must be fully transparent, which shows that the
    // tail hangs on the near side only.
    const QPoint mirrored(shot.width() - 1 - tip.x(), tip.y());
    QVERIFY2(shot.pixelColor(tip).alpha() > 0, "no tail at the point");
    QCOMPARE(shot.pixelColor(mirrored).alpha(), 0);

    // The body: filled with the tool tip colour, framed in the shadow colour.
    const int tail = qRound(BalloonHint::TailHeight * scale);
    // Halfway down the body the sides are straight, away from the rounded corners, so columns 0
    // and the last hit the frame. Column 2 is past the frame and still short of the text's side
    // padding of 8.
    const int middle = edge == TailEdge::Bottom ? (shot.height() - tail) / 2 : tail + (shot.height() - tail) / 2;
    const QPalette palette = m_balloon->palette();
    QCOMPARE(shot.pixelColor(0, middle).rgb(), palette.color(QPalette::Shadow).rgb());
    QCOMPARE(shot.pixelColor(shot.width() - 1, middle).rgb(), palette.color(QPalette::Shadow).rgb());
    QCOMPARE(shot.pixelColor(2, middle).rgb(), palette.color(QPalette::ToolTipBase).rgb());
    m_balloon->hideBalloon();
    m_balloon->setScale(1.0);
}

void TestBalloonHint::staysWhilePointerMovesOverWidget()
{
    Yard yard;
    yard.show();
    const QPoint first(20, 50);
    QVERIFY(movePointer(yard.slot, first));
    requestToolTip(yard.slot, first);
    const QRect shown = m_balloon->geometry();

    // Sideways and down, away from the balloon above the point.
    const QPoint second(40, 60);
    QVERIFY(movePointer(yard.slot, second));
    // Makes sure that the pointer is still over the slot. Had it left, the balloon would have a
    // reason to hide and the test would prove nothing.
    QVERIFY(yard.slot->underMouse());
    requestToolTip(yard.slot, second);

    QVERIFY(m_balloon->isVisible());
    // A second request from the same widget does not move the balloon to the new point.
    QCOMPARE(m_balloon->geometry(), shown);
    m_balloon->hideBalloon();
}

void TestBalloonHint::followsTextChange()
{
    Yard yard;
    yard.show();
    // Where there is room above for the taller balloon as well.
    requestToolTipAt(yard.slot, yard.window.screen()->availableGeometry().center());
    const QRect shown = m_balloon->geometry();

    // No new ToolTip event is sent: the change of the hint alone must reach the balloon already
    // shown.
    yard.slot->setHint(QStringLiteral("OS 1234\rABC-1D23\rPRONTO"));

    QVERIFY(m_balloon->isVisible());
    QCOMPARE(m_balloon->text(), QStringLiteral("OS 1234\rABC-1D23\rPRONTO"));
    QCOMPARE(m_balloon->lineCount(), 3);
    QVERIFY(m_balloon->height() > shown.height());
    // The tail still points to the same place, so the added line makes the balloon grow upwards
    // from a fixed lower corner.
    QCOMPARE(m_balloon->geometry().bottomLeft(), shown.bottomLeft());
    m_balloon->hideBalloon();
}

void TestBalloonHint::movesToAnotherWidget()
{
    Yard yard;
    yard.show();
    requestToolTip(yard.slot);
    // There is no hide in between: the balloon passes straight from one widget to the other.
    requestToolTip(yard.plain);
    QVERIFY(m_balloon->isVisible());
    QCOMPARE(m_balloon->target(), yard.plain);
    QCOMPARE(m_balloon->text(), QStringLiteral("plain tip"));
    m_balloon->hideBalloon();
}

void TestBalloonHint::newestBalloonAnswers()
{
    Yard yard;
    yard.show();
    {
        // A second window's balloon, as a second board makes beside the first.
        BalloonHint second;
        QCOMPARE(BalloonHint::current(), &second);
        requestToolTip(yard.plain);
        QVERIFY(second.isVisible());
        QCOMPARE(second.text(), QStringLiteral("plain tip"));
        QVERIFY(!m_balloon->isVisible());
        second.hideBalloon();
    }
    QCOMPARE(BalloonHint::current(), m_balloon.get());
    requestToolTip(yard.plain);
    QVERIFY(m_balloon->isVisible());
    QCOMPARE(m_balloon->text(), QStringLiteral("plain tip"));
    m_balloon->hideBalloon();
}

void TestBalloonHint::hides_data()
{
    QTest::addColumn<YardAction>("action");

    // (250, 150) is bare window: the plain widget ends at column 159 and the panel at 209.
    QTest::newRow("pointer leaves") << YardAction([](Yard& y) { QVERIFY(movePointer(&y.window, QPoint(250, 150))); });
    QTest::newRow("mouse press") << YardAction([](Yard& y) { QTest::mousePress(y.slot, Qt::LeftButton); });
    // Sent to the window rather than to the slot, so a key pressed elsewhere in the window hides
    // the balloon too.
    QTest::newRow("key press") << YardAction([](Yard& y) { QTest::keyClick(&y.window, Qt::Key_A); });
    QTest::newRow("widget hidden") << YardAction([](Yard& y) { y.slot->hide(); });
    QTest::newRow("window hidden") << YardAction([](Yard& y) { y.window.hide(); });
    QTest::newRow("widget destroyed") << YardAction([](Yard& y) { delete y.slot; });
    QTest::newRow("hint cleared") << YardAction([](Yard& y) { y.slot->setHint({}); });
    QTest::newRow("showHint turned off") << YardAction([](Yard& y) { y.slot->setShowHint(false); });
    QTest::newRow("time-out") << YardAction([](Yard& y) {
        // The actions capture nothing and so cannot reach m_balloon. The plain widget is asked
        // next because a repeated request from the slot would leave the balloon already shown in
        // place. With a time-out of 0, one round of event processing is enough.
        BalloonHint::current()->setTimeout(0);
        requestToolTip(y.plain); // shown again, now with the short time-out
        QCoreApplication::processEvents();
    });
}

void TestBalloonHint::hides()
{
    QFETCH(YardAction, action);

    Yard yard;
    yard.show();
    // Puts the real pointer over the slot first, so that moving it away in the "pointer leaves"
    // row is a true departure.
    QVERIFY(movePointer(yard.slot, QPoint(20, 50)));
    requestToolTip(yard.slot, QPoint(20, 50));
    QVERIFY(m_balloon->isVisible());

    action(yard);

    QVERIFY(!m_balloon->isVisible());
    // The target must be cleared along with hiding. In the "widget destroyed" row a pointer kept
    // here would lead to a deleted widget.
    QCOMPARE(m_balloon->target(), nullptr);
    // Ends the press of the "mouse press" row, so that no button counts as held in the next one.
    // It goes to the window because the slot may be hidden or deleted by now.
    QTest::mouseRelease(&yard.window, Qt::LeftButton, {}, QPoint(250, 150));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestBalloonHint)
#include "tst_balloonhint.moc"
