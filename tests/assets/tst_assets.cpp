/*
 * Checks the car and icon pictures built into the program's resources, and the functions that hand
 * them out. The helpers reduce a picture to what a test can judge: its most frequent opaque
 * colour, a mask of its white pixels, the bounds of that white. The table tests apply them to
 * single pictures, and one test compares the white marks of different cars with each other. The
 * last test runs the drawing program into a temporary folder and compares its output with the
 * resources, name by name and pixel by pixel.
 */
#include "CarPictures.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// How far a channel of the body colour may be from the stated colour.
constexpr int ColourTolerance = 6;

// One pixel format for every picture, so the helpers compare like with like. A picture that can't
// be read comes back null, and the callers check for that before they look at pixels.
QImage loadImage(const QString& path)
{
    QImage image(path);
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

// The most frequent fully opaque colour: the body of the car.
QRgb dominantOpaqueColour(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb pixel = image.pixel(x, y); qAlpha(pixel) == 255)
                ++counts[pixel];
    // Stays 0, transparent black, when the picture has no fully opaque pixel.
    QRgb best = 0;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

// Near white is enough: (235, 235, 235) counts and (234, 255, 255) does not. A half-transparent
// white edge pixel is left out, whatever its colour.
bool isWhite(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) >= 235 && qGreen(pixel) >= 235 && qBlue(pixel) >= 235;
}

// Row by row, so pixel (x, y) is at y * width + x. Two masks match index for index only if their
// pictures have the same size.
std::vector<bool> whiteMask(const QImage& image)
{
    std::vector<bool> mask;
    mask.reserve(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask.push_back(isWhite(image.pixel(x, y)));
    return mask;
}

// Pixels white in both masks, over pixels white in either: 1 for the same mark.
double overlap(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int both = 0;
    int either = 0;
    // The loop runs to a's length and reads b at the same index, so b must be at least as long.
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    // Two masks without any white count as the same mark, which also avoids dividing by zero.
    // Otherwise 30 pixels white in both over 50 white in either give 0.6.
    return either == 0 ? 1.0 : double(both) / either;
}

// Grows the rectangle by one pixel at a time; uniting with the null rectangle it starts from gives
// just the new pixel. Without any white the result stays null, and its isEmpty() is how
// carPicture() recognises a car with no mark.
QRect whiteBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isWhite(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The width serves for both axes, so the picture must be square. The callers compare its size
// first; a lower picture would be read outside its rows.
bool cornersTransparent(const QImage& image)
{
    const int last = image.width() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
        if (qAlpha(image.pixel(corner)) != 0)
            return false;
    return true;
}

// The same picture up to rounding: equal sizes, and no channel of any pixel more than
// RoundingTolerance apart.
constexpr int RoundingTolerance = 2;

bool sameDrawing(const QImage& a, const QImage& b)
{
    // Must come first: the loops run over a's size and read b at the same places.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > RoundingTolerance ||
                std::abs(qGreen(p) - qGreen(q)) > RoundingTolerance ||
                std::abs(qBlue(p) - qBlue(q)) > RoundingTolerance ||
                std::abs(qAlpha(p) - qAlpha(q)) > RoundingTolerance)
                return false;
        }
    }
    return true;
}

// Sorted again in plain case-sensitive order, so a list from the disk and one from the resources
// are equal when they hold the same names.
QStringList fileNames(const QString& dirPath)
{
    QStringList names = QDir(dirPath).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    void carPicture_data();
    void carPicture();
    void statusMarksDiffer_data();
    void statusMarksDiffer();
    void iconPicture_data();
    void iconPicture();
    void applicationIconHasEverySize();
    void loadCarPicture_data();
    void loadCarPicture();
    void drawCarsReproducesCommittedPictures();
};

void TestAssets::carPicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("side");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("marked");

    // The expected body colours of a car's picture at rest and under the mouse, and whether it
    // carries a white mark. Only green changes colour: its two greens, 128 and 114, are 14 apart,
    // more than twice ColourTolerance, so no body colour passes for both.
    struct Pair
    {
        const char* name;
        QColor rest;
        QColor hover;
        bool marked;
    };
    const Pair pairs[] = {
        {"red", QColor(0x80, 0x00, 0x80), QColor(0x80, 0x00, 0x80), true},
        {"yellow", QColor(0x00, 0x00, 0x80), QColor(0x00, 0x00, 0x80), true},
        {"green", QColor(0x00, 0x80, 0x00), QColor(0x00, 0x72, 0x00), true},
        {"Grey", QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80), false},
    };
    for (const Pair& pair : pairs) {
        for (int scale : {1, 2}) {
            const QString suffix = scale == 2 ? QStringLiteral("@2x") : QString();
            const QString rest = pair.name + suffix + ".png";
            const QString hover = pair.name + QStringLiteral("P") + suffix + ".png";
            QTest::newRow(qPrintable(rest)) << ":/cars/" + rest << 48 * scale << pair.rest << pair.marked;
            QTest::newRow(qPrintable(hover)) << ":/cars/" + hover << 32 * scale << pair.hover << pair.marked;
        }
    }
}

void TestAssets::carPicture()
{
    QFETCH(QString, path);
    QFETCH(int, side);
    QFETCH(QColor, colour);
    QFETCH(bool, marked);

    const QImage image = loadImage(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(side, side));
    QVERIFY(image.hasAlphaChannel());
    QVERIFY(cornersTransparent(image));

    const QRgb body = dominantOpaqueColour(image);
    // Each channel is judged by itself. The mask in the message drops the alpha byte, leaving the
    // six digits of the colour.
    QVERIFY2(std::abs(qRed(body) - colour.red()) <= ColourTolerance &&
                 std::abs(qGreen(body) - colour.green()) <= ColourTolerance &&
                 std::abs(qBlue(body) - colour.blue()) <= ColourTolerance,
             qPrintable(QStringLiteral("body colour #%1").arg(body & 0xffffff, 6, 16, QLatin1Char('0'))));

    const QRect mark = whiteBounds(image);
    if (!marked) {
        QVERIFY2(mark.isEmpty(), "the free car carries no mark");
        return;
    }
    // The limits below grow with the side, in whole numbers: a 32-pixel picture needs 10 white
    // pixels in bounds at least 6 high and 5 wide, a 96-pixel one needs 92, 19 and 16.
    const auto whitePixels = std::ranges::count(whiteMask(image), true);
    // Big enough to read at 32 pixels: strokes of some weight, a fifth of the picture high.
    QVERIFY2(whitePixels >= side * side / 100, qPrintable(QString::number(whitePixels)));
    QVERIFY2(mark.height() >= side / 5, qPrintable(QString::number(mark.height())));
    QVERIFY2(mark.width() >= side / 6, qPrintable(QString::number(mark.width())));
}

void TestAssets::statusMarksDiffer_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("rest") << QString();
    QTest::newRow("hover") << QStringLiteral("P");
    QTest::newRow("rest@2x") << QStringLiteral("@2x");
    QTest::newRow("hover@2x") << QStringLiteral("P@2x");
}

void TestAssets::statusMarksDiffer()
{
    QFETCH(QString, suffix);

    // Grey is left out, as it has no mark to compare.
    const QStringList pairs{QStringLiteral("red"), QStringLiteral("yellow"), QStringLiteral("green")};
    std::vector<std::vector<bool>> masks;
    for (const QString& pair : pairs) {
        const QImage image = loadImage(":/cars/" + pair + suffix + ".png");
        QVERIFY(!image.isNull());
        masks.push_back(whiteMask(image));
    }
    for (size_t a = 0; a < masks.size(); ++a) {
        // Starting after a takes each pair once and never compares a mark with itself: red with
        // yellow, red with green, yellow with green.
        for (size_t b = a + 1; b < masks.size(); ++b) {
            const double shared = overlap(masks[a], masks[b]);
            QVERIFY2(
                shared < 0.6,
                qPrintable(
                    QStringLiteral("%1 and %2 share %3 of their marks").arg(pairs[int(a)], pairs[int(b)]).arg(shared)));
        }
    }
}

void TestAssets::iconPicture_data()
{
    QTest::addColumn<int>("side");
    for (int side : {16, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(side))) << side;
}

void TestAssets::iconPicture()
{
    QFETCH(int, side);

    const QImage image = loadImage(QStringLiteral(":/icon/icon-%1.png").arg(side));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(side, side));
    QVERIFY(image.hasAlphaChannel());
    QVERIFY(cornersTransparent(image));
    // A wholly transparent picture would pass the corner check; the opaque centre rules it out.
    QCOMPARE(qAlpha(image.pixel(side / 2, side / 2)), 255);
}

void TestAssets::applicationIconHasEverySize()
{
    const QIcon icon = applicationIcon();
    QVERIFY(!icon.isNull());
    // The icon's own list is checked as well as the pixmap, because QIcon can scale a larger
    // picture down to a size it doesn't hold.
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 32, 48, 64, 128, 256}) {
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        QCOMPARE(icon.pixmap(QSize(side, side)).size(), QSize(side, side));
    }
}

void TestAssets::loadCarPicture_data()
{
    QTest::addColumn<QString>("pair");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("pixels"); // 0: no picture
    QTest::addColumn<qreal>("pictureRatio");
    QTest::addColumn<QColor>("colour");

    // These colours are compared exactly, without the tolerance that carPicture() allows.
    const QColor purple(0x80, 0x00, 0x80);
    const QColor hoverGreen(0x00, 0x72, 0x00);
    const QColor grey(0x80, 0x80, 0x80);
    QTest::newRow("rest, ratio 1") << "red" << false << 1.0 << 48 << 1.0 << purple;
    QTest::newRow("hover, ratio 1") << "green" << true << 1.0 << 32 << 1.0 << hoverGreen;
    QTest::newRow("rest, ratio 2") << "red" << false << 2.0 << 96 << 2.0 << purple;
    // A ratio between 1 and 2 takes the 2x picture: 32 * 2 = 64 pixels, marked with ratio 2 and
    // not 1.25. In the next row ratio 3 gets the 2x picture too, 48 * 2 = 96.
    QTest::newRow("hover, ratio 1.25") << "green" << true << 1.25 << 64 << 2.0 << hoverGreen;
    QTest::newRow("free, ratio 3") << "Grey" << false << 3.0 << 96 << 2.0 << grey;
    QTest::newRow("ratio below 1") << "Grey" << true << 0.75 << 32 << 1.0 << grey;
    // In the rows with 0 pixels the last two values only fill their columns; the test returns
    // before it uses them.
    QTest::newRow("names are case-sensitive") << "Red" << false << 1.0 << 0 << 1.0 << QColor();
    QTest::newRow("free pair is Grey") << "grey" << false << 1.0 << 0 << 1.0 << QColor();
    QTest::newRow("empty name") << "" << true << 2.0 << 0 << 1.0 << QColor();
}

void TestAssets::loadCarPicture()
{
    QFETCH(QString, pair);
    QFETCH(bool, hover);
    QFETCH(qreal, ratio);
    QFETCH(int, pixels);
    QFETCH(qreal, pictureRatio);
    QFETCH(QColor, colour);

    // The :: is needed: without it the name would find this test method, which hides the function.
    const QPixmap picture = ::loadCarPicture(pair, hover, ratio);
    const QString path = carPicturePath(pair, hover, ratio);
    // An unknown name must give both a null picture and an empty path, so the two functions agree
    // on which pictures exist.
    if (pixels == 0) {
        QVERIFY(picture.isNull());
        QVERIFY(path.isEmpty());
        return;
    }
    QVERIFY(QFile::exists(path));
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(pixels, pixels));
    QCOMPARE(picture.devicePixelRatio(), pictureRatio);
    // Laid out at the 1x size whatever the screen, so the board's geometry never changes.
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(hover ? 32 : 48, hover ? 32 : 48));
    QCOMPARE(QColor(dominantOpaqueColour(picture.toImage().convertToFormat(QImage::Format_ARGB32))), colour);
}

void TestAssets::drawCarsReproducesCommittedPictures()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());

    QProcess drawCars;
    // The program's output goes straight to the test's own, so its messages show up in the test
    // log.
    drawCars.setProcessChannelMode(QProcess::ForwardedChannels);
    drawCars.start(QStringLiteral(DRAW_CARS_PROGRAM), {out.path()});
    // Waits without a time limit. It is also false when the program could not be started.
    QVERIFY(drawCars.waitForFinished(-1));
    // Comes before the exit code, which means something only after a normal exit.
    QCOMPARE(drawCars.exitStatus(), QProcess::NormalExit);
    QCOMPARE(drawCars.exitCode(), 0);

    for (const char* folder : {"cars", "icon"}) {
        const QString drawn = out.filePath(QString::fromLatin1(folder));
        const QString built = QStringLiteral(":/") + folder;
        // Equal lists catch a picture that is extra or absent on either side, and let the loop
        // look up each drawn name among the resources.
        QCOMPARE(fileNames(drawn), fileNames(built));
        for (const QString& name : fileNames(drawn)) {
            // Qt's rasteriser rounds antialiased edges a level differently on different
            // processors, and the PNG encoder's bytes follow; a changed drawing moves far more.
            const QImage drawnImage = loadImage(drawn + "/" + name);
            const QImage builtImage = loadImage(built + "/" + name);
            QVERIFY(!drawnImage.isNull());
            QVERIFY(!builtImage.isNull());
            QVERIFY2(sameDrawing(drawnImage, builtImage),
                     qPrintable(name + " in " + folder + " differs from draw-cars' output; rerun draw-cars"));
        }
    }
}

// QPixmap and QIcon need a GUI application object, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
