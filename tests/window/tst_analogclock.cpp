/*
 * Checks an analog clock widget in three ways: the angles it works out for a time, the pixels it
 * draws, and how often it paints. Angles come straight from the static handAngles(). Drawn
 * pictures are sampled by showsInk(), which turns a direction and a distance from the centre into
 * a small block of pixels and asks isInk() about each one. Paint counts and on-screen pictures
 * need a shown, exposed window and an emptied event queue before anything is measured, while the
 * other tests render off screen with grab().
 */
#include "AnalogClock.h"
#include "PaintCounter.h"

#include <QScreen>
#include <QTest>
#include <cmath>

namespace {

enum class Ink
{
    Face,   // nothing but the white face
    Hand,   // the dark hour or minute hand
    Second, // the red second hand
};

// The limits leave gaps on purpose: a grey antialiased edge of lightness 80 to 240 is neither face
// nor dark hand. Pure red has lightness 127, so it counts as the second hand and as nothing else.
bool isInk(const QColor& pixel, Ink ink)
{
    switch (ink) {
    case Ink::Face:
        return pixel.lightness() > 240;
    case Ink::Hand:
        return pixel.lightness() < 80;
    case Ink::Second:
        return pixel.red() - qMax(pixel.green(), pixel.blue()) > 80;
    }
    return false;
}

// Whether the pixels around the point `radius` (on the logical 200-wide face) out from the
// centre towards `degrees` (clockwise from 12) show `ink`: some of them for a hand, which is
// thin and antialiased, all of them for the bare face.
bool showsInk(const QImage& image, qreal degrees, qreal radius, Ink ink)
{
    // Taken from the image's own width, so a probe lands on the same part of the face at any size.
    // At 130 pixels the scale is 0.65 and radius 35 lies 22.75 pixels from the centre.
    const qreal scale = image.width() / 200.0;
    const qreal rad = qDegreesToRadians(degrees);
    // Sine goes with x and cosine is subtracted from y because degrees run clockwise from 12 and
    // image rows grow downwards. For 90 degrees at radius 35 in a 130-pixel image this gives
    // column 87, right of the centre at 65.
    const int cx = int(std::floor(image.width() / 2.0 + scale * radius * std::sin(rad)));
    const int cy = int(std::floor(image.height() / 2.0 - scale * radius * std::cos(rad)));
    int matching = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            matching += isInk(image.pixelColor(x, y), ink);
    // A hand may cover as little as one pixel of the nine, but a single stray pixel is enough to
    // fail the bare face.
    return ink == Ink::Face ? matching == 9 : matching > 0;
}

} // namespace

class TestAnalogClock : public QObject
{
    Q_OBJECT

private slots:
    void handAngles_data();
    void handAngles();
    void rendersHands_data();
    void rendersHands();
    void repaintsOnlyWhenSecondChanges_data();
    void repaintsOnlyWhenSecondChanges();
    void facesDrawnOncePerSize();
    void partialRepaintsLeaveNoTrace();
};

void TestAnalogClock::handAngles_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<qreal>("hour");
    QTest::addColumn<qreal>("minute");
    QTest::addColumn<qreal>("second");

    QTest::newRow("midnight") << QTime(0, 0, 0) << 0.0 << 0.0 << 0.0;
    QTest::newRow("three o'clock") << QTime(3, 0, 0) << 90.0 << 0.0 << 0.0;
    QTest::newRow("noon is twelve again") << QTime(12, 0, 0) << 0.0 << 0.0 << 0.0;
    QTest::newRow("half past six: hour hand halfway on") << QTime(6, 30, 0) << 195.0 << 180.0 << 0.0;
    // The second hand is at 30 * 6 = 180, the minute hand at 45 * 6 + 30 * 0.1 = 273, and the hour
    // hand at 9 * 30 + 45 * 0.5 + 30 / 120 = 292.75.
    QTest::newRow("seconds move the minute and hour hands on") << QTime(21, 45, 30) << 292.75 << 273.0 << 180.0;
    // Every hand is just short of a full turn. The angles are compared as plain numbers, so one
    // wrapped to 0 or left above 360 would fail.
    QTest::newRow("last second of the day") << QTime(23, 59, 59) << 359.9916666 << 359.9 << 354.0;
}

void TestAnalogClock::handAngles()
{
    QFETCH(QTime, time);
    QFETCH(qreal, hour);
    QFETCH(qreal, minute);
    QFETCH(qreal, second);

    const AnalogClock::HandAngles angles = AnalogClock::handAngles(time);
    // The tolerance absorbs floating-point error and the rounded expectation 359.9916666, yet is
    // far below the 1/120 degree that one second moves the hour hand.
    QVERIFY2(qAbs(angles.hour - hour) < 1e-4, qPrintable(QString::number(angles.hour)));
    QVERIFY2(qAbs(angles.minute - minute) < 1e-4, qPrintable(QString::number(angles.minute)));
    QVERIFY2(qAbs(angles.second - second) < 1e-4, qPrintable(QString::number(angles.second)));
}

void TestAnalogClock::rendersHands_data()
{
    QTest::addColumn<QTime>("time"); // null: never set
    QTest::addColumn<qreal>("degrees");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<Ink>("ink");

    const QTime three(3, 0, 20); // minute hand at 2 degrees, second hand at 4 o'clock
    QTest::newRow("03:00 hour hand points right") << three << 90.0 << 35.0 << Ink::Hand;
    QTest::newRow("03:00 nothing towards nine") << three << 270.0 << 35.0 << Ink::Face;
    QTest::newRow("03:00 minute hand points up") << three << 2.0 << 65.0 << Ink::Hand;
    // Same direction as the first row but further out: the hour hand has ended there, while the
    // row above finds the minute hand at that same radius.
    QTest::newRow("03:00 hour hand shorter than the minute hand") << three << 90.0 << 65.0 << Ink::Face;
    QTest::newRow("03:00:20 second hand at four o'clock") << three << 120.0 << 70.0 << Ink::Second;
    // Half an hour adds 15 degrees to the 270 of nine o'clock.
    QTest::newRow("09:30 hour hand between nine and ten") << QTime(9, 30, 0) << 285.0 << 35.0 << Ink::Hand;
    QTest::newRow("09:30 minute hand points down") << QTime(9, 30, 0) << 180.0 << 65.0 << Ink::Hand;
    QTest::newRow("09:30 nothing towards three") << QTime(9, 30, 0) << 90.0 << 35.0 << Ink::Face;
    QTest::newRow("never set: hands at twelve") << QTime() << 0.0 << 40.0 << Ink::Hand;
    QTest::newRow("never set: second hand at twelve") << QTime() << 0.0 << 78.0 << Ink::Second;
    QTest::newRow("never set: nothing towards three") << QTime() << 90.0 << 35.0 << Ink::Face;
    QTest::newRow("never set: nothing towards six") << QTime() << 180.0 << 40.0 << Ink::Face;
}

void TestAnalogClock::rendersHands()
{
    QFETCH(QTime, time);
    QFETCH(qreal, degrees);
    QFETCH(qreal, radius);
    QFETCH(Ink, ink);

    AnalogClock clock;
    clock.resize(130, 130);
    // A null time stands for a clock whose setTime() is never called, so these rows test the state
    // after construction.
    if (!time.isNull())
        clock.setTime(time);
    const QImage image = clock.grab().toImage();
    QVERIFY(showsInk(image, degrees, radius, ink));
}

void TestAnalogClock::repaintsOnlyWhenSecondChanges_data()
{
    QTest::addColumn<QTime>("before"); // null: never set
    QTest::addColumn<QTime>("after");
    QTest::addColumn<int>("paints");
    QTest::addColumn<QTime>("shown");

    QTest::newRow("same second, later milliseconds")
        << QTime(10, 0, 0, 100) << QTime(10, 0, 0, 900) << 0 << QTime(10, 0, 0);
    QTest::newRow("same time again") << QTime(10, 0, 0) << QTime(10, 0, 0) << 0 << QTime(10, 0, 0);
    // An unset clock already counts as showing 00:00:00, so half a second past midnight changes
    // nothing visible.
    QTest::newRow("midnight when nothing was set") << QTime() << QTime(0, 0, 0, 500) << 0 << QTime(0, 0);
    QTest::newRow("next second") << QTime(10, 0, 0, 900) << QTime(10, 0, 1) << 1 << QTime(10, 0, 1);
    // Guards against comparing just the minute and second, which are equal here.
    QTest::newRow("an hour later, same minute and second")
        << QTime(10, 0, 0) << QTime(11, 0, 0) << 1 << QTime(11, 0, 0);
    // The invalid time replaces 10:00:00 by midnight, which is a visible change and so costs one
    // paint.
    QTest::newRow("invalid time shows midnight") << QTime(10, 0, 0) << QTime(25, 0, 0) << 1 << QTime(0, 0);
}

void TestAnalogClock::repaintsOnlyWhenSecondChanges()
{
    QFETCH(QTime, before);
    QFETCH(QTime, after);
    QFETCH(int, paints);
    QFETCH(QTime, shown);

    AnalogClock clock;
    clock.resize(130, 130);
    if (!before.isNull())
        clock.setTime(before);
    clock.show();
    // The paints that come with showing the window must be over before the counter is installed,
    // or they would be added to the count.
    QVERIFY(QTest::qWaitForWindowExposed(&clock));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    PaintCounter counter;
    clock.installEventFilter(&counter);
    clock.setTime(after);
    // A repaint asked for by setTime() may still be waiting in the event queue; without this the
    // count could read 0 too early.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QCOMPARE(counter.paints, paints);
    QCOMPARE(clock.time(), shown);
}

void TestAnalogClock::facesDrawnOncePerSize()
{
    AnalogClock clock;
    // With this attribute Qt does not clear the background before a paint, so the clock itself
    // must cover every pixel it is asked to paint.
    QVERIFY(clock.testAttribute(Qt::WA_OpaquePaintEvent));
    clock.resize(130, 130);
    QTime time(10, 0, 0);
    QImage first;
    for (int second = 0; second < 5; ++second) {
        clock.setTime(time.addSecs(second));
        const QImage image = clock.grab().toImage();
        if (second == 0)
            first = image;
        // The hands move over the same face.
        QVERIFY(showsInk(image, 6.0 * second, 70, Ink::Second));
    }
    // Five grabs at five times and one size share a single drawn face.
    QCOMPARE(clock.faceDrawCount(), 1);

    // The same time again draws exactly the same picture.
    clock.setTime(time);
    // The hands have been four seconds further on in between, so an exact match also shows that
    // nothing of them stays behind.
    QCOMPARE(clock.grab().toImage(), first);

    // A new size is a new face, drawn once.
    clock.resize(400, 400);
    // The first grab at the new size draws its face; the one after the time change must reuse it,
    // which makes two faces in all.
    clock.grab();
    clock.setTime(time.addSecs(30));
    const QImage large = clock.grab().toImage();
    QCOMPARE(clock.faceDrawCount(), 2);
    QVERIFY(showsInk(large, 180.0, 70, Ink::Second));
    QVERIFY(showsInk(large, 90.0, 35, Ink::Face));
}

void TestAnalogClock::partialRepaintsLeaveNoTrace()
{
    // A second at a time, only where the hands were and go is painted: what the window
    // shows must still be the clock at the last time, with no trace of earlier hands.
    AnalogClock clock;
    clock.resize(400, 400);
    clock.setTime(QTime(10, 8, 0));
    clock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clock));
    // Two single-second steps, then a jump that moves the minute hand too, then one that moves all
    // three hands far across the face.
    for (const QTime& time : {QTime(10, 8, 1), QTime(10, 8, 2), QTime(10, 9, 45), QTime(3, 40, 20)}) {
        clock.setTime(time);
        // Delivered after each time, so that each step is painted by itself and not merged with
        // the next.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Reads the pixels the window has gathered over all the partial repaints, whereas grab() below
    // renders the widget anew. Both are brought to one format so that the comparison is about
    // colours alone.
    const QImage shown = clock.screen()->grabWindow(clock.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = clock.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), fresh.size());
    QVERIFY(showsInk(shown, 120.0, 70, Ink::Second));
    QVERIFY(showsInk(shown, 270.0, 70, Ink::Face)); // where the second hand was at 10:09:45
    QCOMPARE(shown, fresh);
    // And the hands' layer, mended where the hands were, is the one a new clock draws.
    AnalogClock other;
    // This clock has never drawn another time, so its picture can hold no leftovers.
    other.resize(clock.size());
    other.setTime(clock.time());
    QCOMPARE(other.grab().toImage().convertToFormat(QImage::Format_RGB32), fresh);
}

QTEST_MAIN(TestAnalogClock)
#include "tst_analogclock.moc"
