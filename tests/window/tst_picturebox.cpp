/*
 * Paints a picture whose pixels encode their own coordinates, then checks pixel by pixel that the
 * box shows it unscaled, centred and cropped where it is too large. A second test counts paints to
 * see when setting a pixmap causes one.
 */
#include "PaintCounter.h"
#include "PictureBox.h"

#include <QTest>

namespace {

// Every logical pixel its own colour, so a grabbed pixel tells which one was drawn there.
QColor patternColor(int x, int y)
{
    // The constant blue of 200 marks a pixel as the picture's. Red and green stay within 255 up to
    // coordinate 53; a side of 48 reaches 40 + 4 * 47 = 228.
    return QColor(40 + 4 * x, 40 + 4 * y, 200);
}

QPixmap pattern(int side, qreal devicePixelRatio = 1.0)
{
    // A side of 48 at ratio 2.0 gives 96 real pixels, and each 2 by 2 block shares one logical
    // pixel's colour.
    const int pixels = qRound(side * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x)
            image.setPixelColor(x, y, patternColor(int(x / devicePixelRatio), int(y / devicePixelRatio)));
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace

class TestPictureBox : public QObject
{
    Q_OBJECT

private slots:
    void drawsNaturalSizeCentred_data();
    void drawsNaturalSizeCentred();
    void repaintsOnlyForAnotherPixmap();
};

void TestPictureBox::drawsNaturalSizeCentred_data()
{
    QTest::addColumn<QPixmap>("pixmap");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QPoint>("offset"); // where the picture's top-left pixel lands in the box

    // The offset is half the spare room, rounded toward zero: (35 - 48) / 2 = -6.5 gives -6, and
    // (35 - 32) / 2 = 1.5 gives 1.
    QTest::newRow("48 in 35 shows its centre") << pattern(48) << QSize(35, 35) << QPoint(-6, -6);
    QTest::newRow("double-density 48 in 35 likewise") << pattern(48, 2.0) << QSize(35, 35) << QPoint(-6, -6);
    QTest::newRow("32 in 35 sits inside") << pattern(32) << QSize(35, 35) << QPoint(1, 1);
    QTest::newRow("48 in a wide box") << pattern(48) << QSize(60, 35) << QPoint(6, -6);
}

void TestPictureBox::drawsNaturalSizeCentred()
{
    QFETCH(QPixmap, pixmap);
    QFETCH(QSize, box);
    QFETCH(QPoint, offset);

    PictureBox picture;
    picture.resize(box);
    picture.setPixmap(pixmap);
    const QImage shot = picture.grab().toImage();
    QCOMPARE(shot.size(), box);

    const QSize natural = pixmap.deviceIndependentSize().toSize();
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            // With offset (-6, -6), box pixel (0, 0) shows picture pixel (6, 6), whose colour is
            // (64, 64, 200).
            const QPoint source = QPoint(x, y) - offset;
            const bool covered = QRect(QPoint(), natural).contains(source);
            const QColor pixel = shot.pixelColor(x, y);
            if (covered && pixel != patternColor(source.x(), source.y()))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) shows %3").arg(x).arg(y).arg(pixel.name())));
            // Outside the picture only the pattern's blue is ruled out, so the background may be
            // any colour without it.
            if (!covered && pixel.blue() == 200)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) outside the picture shows it").arg(x).arg(y)));
        }
    }
}

void TestPictureBox::repaintsOnlyForAnotherPixmap()
{
    const QPixmap first = pattern(48);
    PictureBox picture;
    picture.resize(35, 35);
    picture.setPixmap(first);
    picture.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picture));
    QCoreApplication::processEvents();

    PaintCounter counter;
    picture.installEventFilter(&counter);
    // A copied QPixmap shares its data and cache key with the first, so it counts as the same
    // picture.
    picture.setPixmap(QPixmap(first));
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);

    // Equal pixels but a separately built pixmap: one paint is expected, so identity decides, not
    // content.
    picture.setPixmap(pattern(48));
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
}

QTEST_MAIN(TestPictureBox)
#include "tst_picturebox.moc"
