/*
 * Tests a slot button from the outside, by the pixels it shows, its state, its click signal and
 * the number of times it paints. Every test but the hint one builds its own Board, a parent window
 * in a colour of its own with one button on it, and grabs the button's area of that parent, so
 * whatever the button leaves unpainted shows as backdrop. The hover, click and repaint tests must
 * show the window before they move the pointer, while the rest-look tests grab it without showing
 * it. The data tables supply geometry, colours or a change to apply, and the matching slot runs
 * once per row.
 */
#include "PaintCounter.h"
#include "PointerMove.h"
#include "TSlotButton.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

// These three colours are far apart, so one pixel tells backdrop, rest picture and hover picture
// from each other. They are compared exactly, without tolerance.
const QColor backdropColor(0x00, 0xFF, 0xFF);
const QColor restColor(0x20, 0x40, 0xC0);
const QColor hotColor(0x10, 0xA0, 0x30);

// The parent paints its own colour, so a button that filled its background in any palette
// colour would show.
class Backdrop : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), backdropColor); }
};

// The side is in device pixels. With a ratio of 2.0, a side of 96 covers 48 x 48 in widget
// coordinates.
QPixmap solidPicture(int side, const QColor& color, qreal devicePixelRatio = 1.0)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// The tolerance applies to each channel by itself and is inclusive: with 6, a red of 0xFF accepts
// 0xF9 but not 0xF8.
bool near(const QColor& actual, const QColor& expected, int tolerance = 6)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// A window with one 64 x 65 slot holding a blue rest and a green hover picture.
struct Board
{
    // Must stay declared before the button, which is constructed with its address as parent. The
    // window owns the button and deletes it, so the plain pointer needs no delete.
    Backdrop window;
    TSlotButton* button;

    Board()
        : button(new TSlotButton(&window))
    {
        window.resize(120, 100);
        // The button covers x 20 to 83 and y 10 to 74 of the 120 x 100 window. The margin left
        // around it gives the pointer somewhere to go that is in the window but off the button.
        button->setGeometry(20, 10, 64, 65);
        button->setPicture(solidPicture(48, restColor));
        button->setHotPicture(solidPicture(32, hotColor));
        button->setText(QStringLiteral("X1"));
    }

    void show()
    {
        // Wherever the last test left the pointer, this window appears away from it.
        QCursor::setPos(window.screen()->geometry().bottomRight());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!button->underMouse());
    }

    // The button as it shows over its parent, in its own coordinates.
    QImage shot() { return window.grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32); }

    // Counts the paints that one change causes. Qt gathers update requests and paints later, so
    // events are run before counting, to use up paints still due from showing or hovering, and
    // again after the change, to let its own paint arrive. The filter comes off before the counter
    // goes out of scope.
    int paintsDuring(const std::function<void()>& change)
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        PaintCounter counter;
        button->installEventFilter(&counter);
        change();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        button->removeEventFilter(&counter);
        return counter.paints;
    }
};

// The caption font as the board gives it to every slot: whole points, as its settings have them.
// (The application's own font need not be: Windows' is 8.25 points at 96 dpi.)
void setBoardCaptionFont(TSlotButton& button, bool italic = false)
{
    // Only italic varies, so two calls with the default set the same font twice, and a call with
    // true differs from it in that one property.
    button.setCaptionFont(QStringLiteral("Tahoma"), 12, true, italic, false, false);
}

} // namespace

using ButtonChange = std::function<void(TSlotButton&)>;
// Lets QTest hold the function in a data column and QFETCH take it out again. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ButtonChange)

class TestSlotButton : public QObject
{
    Q_OBJECT

private slots:
    void restShowsOnlyPictureAndCaption();
    // Qt Test finds a table by its name: the slot ending in _data runs first and fills the rows,
    // then the slot without the ending runs for each row. Rename both together.
    void pictureRectIsNaturalSizeCentred_data();
    void pictureRectIsNaturalSizeCentred();
    void hotLook_data();
    void hotLook();
    void leavingRestoresRestLook();
    void clickEmitsClickedAndChangesNothing();
    void longCaptionIsElided();
    void hintIsToolTipAndAccessibleDescription();
    void repaintsOnlyOnChange_data();
    void repaintsOnlyOnChange();
};

void TestSlotButton::restShowsOnlyPictureAndCaption()
{
    Board board;
    const QImage shot = board.shot();
    const QRect picture = board.button->pictureRect();
    const QRect caption = board.button->captionRect();
    QCOMPARE(picture.size(), QSize(48, 48));

    // Each pixel falls in one of three zones: picture, caption or the rest, where nothing but the
    // parent's colour may show. The count at the end keeps a missing caption from passing.
    int captionInk = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (picture.contains(x, y)) {
                QCOMPARE(pixel, restColor);
            } else if (caption.contains(x, y)) {
                // The comparison adds 1 when true, so blended edge pixels of the letters count as
                // ink too.
                captionInk += pixel != backdropColor;
            } else if (pixel != backdropColor) {
                QFAIL(qPrintable(
                    QStringLiteral("pixel (%1, %2) is %3, not the parent's").arg(x).arg(y).arg(pixel.name())));
            }
        }
    }
    QVERIFY(captionInk > 0);
}

void TestSlotButton::pictureRectIsNaturalSizeCentred_data()
{
    QTest::addColumn<int>("buttonWidth");
    QTest::addColumn<QPixmap>("picture");
    QTest::addColumn<QRect>("expected");

    // Left is half the spare width: (64 - 48) / 2 = 8, and (66 - 48) / 2 = 9. The 32 pixel picture
    // keeps the centre of the 48 pixel area that starts at row 1, so its top is 1 + (48 - 32) / 2
    // = 9.
    QTest::newRow("rest picture, 64 wide") << 64 << solidPicture(48, restColor) << QRect(8, 1, 48, 48);
    QTest::newRow("rest picture, 66 wide") << 66 << solidPicture(48, restColor) << QRect(9, 1, 48, 48);
    QTest::newRow("hover-sized picture keeps the area's centre")
        << 64 << solidPicture(32, hotColor) << QRect(16, 9, 32, 32);
    QTest::newRow("double-density picture counts at half size")
        << 64 << solidPicture(96, restColor, 2.0) << QRect(8, 1, 48, 48);
}

void TestSlotButton::pictureRectIsNaturalSizeCentred()
{
    QFETCH(int, buttonWidth);
    QFETCH(QPixmap, picture);
    QFETCH(QRect, expected);

    Board board;
    board.button->resize(buttonWidth, 65);
    board.button->setPicture(picture);
    QCOMPARE(board.button->pictureRect(), expected);

    // Drawn exactly there: the corners inside are the picture's, the pixels just outside are not.
    const QImage shot = board.shot();
    // The pictures are of one colour, so any pixel of them gives the colour to expect. QRect's
    // bottomRight is the last pixel inside: for QRect(8, 1, 48, 48) it is (55, 48), and (56, 49)
    // is the first one outside.
    const QColor color = picture.toImage().pixelColor(0, 0);
    QCOMPARE(shot.pixelColor(expected.topLeft()), color);
    QCOMPARE(shot.pixelColor(expected.bottomRight()), color);
    QCOMPARE(shot.pixelColor(expected.topLeft() - QPoint(1, 1)), backdropColor);
    QCOMPARE(shot.pixelColor(expected.bottomRight() + QPoint(1, 1)), backdropColor);
}

void TestSlotButton::hotLook_data()
{
    // The background has an upper and a lower half, each running from one colour to another, and a
    // frame of a single colour.
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QColor>("upperFrom");
    QTest::addColumn<QColor>("upperTo");
    QTest::addColumn<QColor>("lowerFrom");
    QTest::addColumn<QColor>("lowerTo");
    QTest::addColumn<QColor>("frame");

    QTest::newRow("hover") << false << QColor(0xFFFDEB) << QColor(0xFFECAC) << QColor(0xFFDA59) << QColor(0xFFE9A4)
                           << QColor(0xDBCE99);
    QTest::newRow("pressed") << true << QColor(0xF1AF76) << QColor(0xF39041) << QColor(0xF1720E) << QColor(0xFD9F4C)
                             << QColor(0x7B6645);
}

void TestSlotButton::hotLook()
{
    QFETCH(bool, pressed);
    QFETCH(QColor, upperFrom);
    QFETCH(QColor, upperTo);
    QFETCH(QColor, lowerFrom);
    QFETCH(QColor, lowerTo);
    QFETCH(QColor, frame);

    Board board;
    board.show();
    const QPoint centre = board.button->rect().center();
    QVERIFY(movePointer(board.button, centre));
    QVERIFY(board.button->underMouse());
    if (pressed)
        QTest::mousePress(board.button, Qt::LeftButton, {}, centre);
    // State, image and picture rectangle are all taken while the button is still held; after the
    // release they would describe the hover look.
    const bool down = board.button->isDown();
    const QImage shot = board.shot();
    const QRect picture = board.button->pictureRect();
    if (pressed) // before any check, so that a failure leaves no button held down for the next test
        QTest::mouseRelease(board.button, Qt::LeftButton, {}, centre);

    QCOMPARE(down, pressed);
    // 32 rather than 48 shows that the hover picture has taken the place of the rest picture.
    QCOMPARE(picture.size(), QSize(32, 32));
    QCOMPARE(shot.pixelColor(picture.topLeft()), hotColor);
    QCOMPARE(shot.pixelColor(picture.bottomRight()), hotColor);

    // A column just inside the left frame, past the rounded corners, runs through both halves clear of picture and
    // caption.
    const int x = 4;
    // At a height of 65 the middle is 32: rows 1 and 31 are the ends of the upper half, rows 32
    // and 63 those of the lower. Rows 0 and 64 are left out as the frame's.
    const int middle = shot.height() / 2;
    // A failed QVERIFY2 returns from this lambda only, so the other rows are still compared and
    // reported.
    const auto check = [&](int y, const QColor& expected) {
        const QColor actual = shot.pixelColor(x, y);
        QVERIFY2(
            near(actual, expected),
            qPrintable(QStringLiteral("row %1 is %2, expected about %3").arg(y).arg(actual.name(), expected.name())));
    };
    check(1, upperFrom);
    check(middle - 1, upperTo);
    check(middle, lowerFrom);
    check(shot.height() - 2, lowerTo);

    QCOMPARE(shot.pixelColor(0, middle), frame);
    QCOMPARE(shot.pixelColor(shot.width() - 1, middle), frame);
    QCOMPARE(shot.pixelColor(shot.width() / 2, 0), frame);
}

void TestSlotButton::leavingRestoresRestLook()
{
    Board board;
    // Taken before the pointer comes near, as the reference for the look after it has left.
    const QImage rest = board.shot();
    board.show();
    QVERIFY(movePointer(board.button, board.button->rect().center()));
    // Without this check the test would also pass for a button that never changes under the
    // pointer.
    QVERIFY(board.shot() != rest);

    // (110, 90) lies in the window but right of and below the button, which ends at (83, 74).
    QVERIFY(movePointer(&board.window, QPoint(110, 90)));
    QVERIFY(!board.button->underMouse());
    QCOMPARE(board.shot(), rest);
}

void TestSlotButton::clickEmitsClickedAndChangesNothing()
{
    Board board;
    board.button->setHint(QStringLiteral("order 17"));
    board.show();
    const QPoint centre = board.button->rect().center();
    QVERIFY(movePointer(board.button, centre));
    // Taken with the pointer already over the button, where it stays after the click, so any
    // difference at the end comes from the click and not from hovering.
    const QImage hovered = board.shot();
    QSignalSpy clicked(board.button, &QAbstractButton::clicked);

    QTest::mouseClick(board.button, Qt::LeftButton, {}, centre);

    QCOMPARE(clicked.count(), 1);
    QVERIFY(!board.button->isChecked());
    QVERIFY(!board.button->isDown());
    QCOMPARE(board.button->text(), QStringLiteral("X1"));
    QCOMPARE(board.button->hint(), QStringLiteral("order 17"));
    QCOMPARE(board.shot(), hovered);
}

void TestSlotButton::longCaptionIsElided()
{
    Board board;
    board.button->setText(QStringLiteral("WWWWWWWWWWWWWWWWWWWW-12345"));
    const QImage shot = board.shot();
    const QRect caption = board.button->captionRect();
    int ink = 0;
    // Walks the caption's rows over the full width of the slot, so text running past either side
    // of the caption rectangle is found as ink outside it.
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const bool inside = x >= caption.left() && x <= caption.right();
            if (shot.pixelColor(x, y) != backdropColor) {
                QVERIFY2(inside, qPrintable(QStringLiteral("caption ink at (%1, %2)").arg(x).arg(y)));
                ++ink;
            }
        }
    }
    QVERIFY(ink > 0);
}

void TestSlotButton::hintIsToolTipAndAccessibleDescription()
{
    TSlotButton button;
    // The hint's carriage returns must reach the tool tip and the accessible description
    // unchanged. Setting a hint does not turn showHint on.
    const QString hint = QStringLiteral("OS 1234\rABC-1D23\rAGUARDANDO APROVAÇÃO DO CLIENTE");
    button.setHint(hint);
    QCOMPARE(button.toolTip(), hint);
    QCOMPARE(button.accessibleDescription(), hint);
    QVERIFY(!button.showHint());
}

void TestSlotButton::repaintsOnlyOnChange_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<ButtonChange>("change");
    QTest::addColumn<int>("paints");

    // The fixture's own values, set again through fresh copies.
    const auto samePicture = [](TSlotButton& b) {
        // A copied QPixmap shares its data with the original and keeps its cacheKey. This row
        // therefore says nothing about a picture built anew with equal pixels.
        b.setPicture(QPixmap(b.picture()));
    };
    const auto sameHot = [](TSlotButton& b) {
        b.setHotPicture(QPixmap(b.hotPicture()));
    };
    const auto sameFont = [](TSlotButton& b) {
        setBoardCaptionFont(b);
    };

    QTest::newRow("same caption") << false << ButtonChange([](TSlotButton& b) { b.setText(QStringLiteral("X1")); })
                                  << 0;
    QTest::newRow("same picture") << false << ButtonChange(samePicture) << 0;
    // Hovered, because only then is the hot picture on screen; at rest even a new one causes no
    // paint, as a later row expects.
    QTest::newRow("same hot picture while hovered") << true << ButtonChange(sameHot) << 0;
    QTest::newRow("same caption font") << false << ButtonChange(sameFont) << 0;
    QTest::newRow("hint and showHint") << false << ButtonChange([](TSlotButton& b) {
        b.setHint(QStringLiteral("details"));
        b.setShowHint(true);
    }) << 0;
    QTest::newRow("new tag") << false << ButtonChange([](TSlotButton& b) { b.setTag(4001); }) << 0;
    QTest::newRow("new hot picture at rest")
        << false << ButtonChange([](TSlotButton& b) { b.setHotPicture(solidPicture(32, Qt::red)); }) << 0;

    // From here on the change is visible, and exactly one paint is expected: a second one fails
    // the row just as none does.
    QTest::newRow("new caption") << false << ButtonChange([](TSlotButton& b) { b.setText(QStringLiteral("Y2")); }) << 1;
    QTest::newRow("new picture") << false
                                 << ButtonChange([](TSlotButton& b) { b.setPicture(solidPicture(48, Qt::red)); }) << 1;
    QTest::newRow("new hot picture while hovered")
        << true << ButtonChange([](TSlotButton& b) { b.setHotPicture(solidPicture(32, Qt::red)); }) << 1;
    QTest::newRow("caption font made italic")
        << false << ButtonChange([](TSlotButton& b) { setBoardCaptionFont(b, true); }) << 1;
}

void TestSlotButton::repaintsOnlyOnChange()
{
    QFETCH(bool, hovered);
    QFETCH(ButtonChange, change);
    QFETCH(int, paints);

    Board board;
    // Set before the window shows, so that the row setting the same font finds it in place and the
    // italic row changes nothing else.
    setBoardCaptionFont(*board.button);
    board.show();
    if (hovered)
        QVERIFY(movePointer(board.button, board.button->rect().center()));
    QCOMPARE(board.paintsDuring([&] { change(*board.button); }), paints);
}

// Supplies a main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSlotButton)
#include "tst_slotbutton.moc"
