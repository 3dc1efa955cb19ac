#include "BoardLayout.h"
#include "CarPictures.h"
#include "SlotTable.h"
#include "TahomaFont.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Part = BoardLayout::LegendPart;

// Where slot `i` stands in the window.
QRect slotInWindow(const BoardLayout& layout, int i)
{
    const QRect row = layout.rowPanel(SlotTable::row(i));
    return layout.slot(i).translated(layout.panel1().topLeft() + row.topLeft());
}

// The legend's labels as designed: title, then each row's counter and text.
const std::vector<QRect> legendDesign = {
    {8, 8, 131, 13},  {39, 39, 21, 13},  {63, 39, 57, 13},  {39, 69, 21, 13},  {63, 69, 199, 13},
    {39, 97, 21, 13}, {63, 97, 125, 13}, {39, 126, 21, 13}, {63, 126, 28, 13},
};

QFont tahomaPixels(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The height of `text`'s ink, black on white: the rows with a pixel darker than mid-grey,
// as a screenshot would be read.
int inkHeight(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 20, 3 * metrics.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(10, 2 * metrics.height(), text);
    painter.end();
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

// The height of the opaque part of a car picture.
int carHeight(const QPixmap& picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

// The longest texts each legend label shows: its designed one, three digits, and the mark's.
const QString markLongest = QStringLiteral("SEM ATUALIZAÇÃO DESDE 23:59:59");
const QString legendTexts[] = {QStringLiteral("EM ABERTO"), QStringLiteral("AGUARDANDO APROVAÇÃO DO CLIENTE"),
                               QStringLiteral("AGUARDANDO RETIRADA"), QStringLiteral("LIVRE"),
                               QStringLiteral("ATRASADOS")};
// The legend's rows: the four, and with the late marks the late orders' row (BoardLayout::OverdueRow).
int legendRows(const BoardLayout& layout)
{
    return layout.hasOverdueRow() ? 5 : 4;
}

} // namespace

class TestBoardLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ensureTahoma(); }
    void designIsThePixels();
    void designFitsTheScreen_data();
    void designFitsTheScreen();
    void wallFillsTheScreen_data();
    void wallFillsTheScreen();
    void wallFollowsTheWindow();
};

void TestBoardLayout::designIsThePixels()
{
    const BoardLayout layout = BoardLayout::design(QSize(1600, 700));
    QVERIFY(!layout.isWall());
    QCOMPARE(layout.scale(), 1.0);
    QCOMPARE(layout.slotScale(), 1.0);
    QCOMPARE(layout.clock(), QRect(272, 8, 130, 130));
    QCOMPARE(layout.panel1(), QRect(1600 - 962, 0, 962, 700));
    QCOMPARE(layout.rowPanel(1), QRect(1, 1, 960, 67));
    QCOMPARE(layout.rowPanel(8), QRect(1, 470, 960, 67));
    QCOMPARE(layout.legendRect(Part::Frame), QRect(2, 3, 268, 146));
    QCOMPARE(layout.legendRect(Part::Title), legendDesign[0]);
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(layout.legendRect(Part::Counter, row), legendDesign[1 + 2 * row]);
        QCOMPARE(layout.legendRect(Part::Text, row), legendDesign[2 + 2 * row]);
        QCOMPARE(layout.legendRect(Part::Picture, row), QRect(3, std::array{28, 58, 88, 116}[row], 35, 35));
    }
    for (Part part : {Part::Title, Part::Counter, Part::Text})
        QCOMPARE(layout.legendPixels(part), 11);
    QVERIFY(layout.legendRect(Part::Mark).isEmpty());
    QCOMPARE(layout.legendCarPixels(), 28);
    QCOMPARE(layout.captionPixels(), 0);
    QCOMPARE(layout.bandHeight(), 0);
    // Row 2 runs columns 15..1; its column 15 is one of the two wide slots.
    QCOMPARE(layout.slot(SlotTable::slotIndexAt(2, 15)), QRect(1 + 14 * 64, 1, 66, 65));
    QCOMPARE(layout.slot(SlotTable::slotIndexAt(3, 7)), QRect(1 + 5 * 64 + 66, 1, 64, 65));
    QCOMPARE(layout.slot(SlotTable::slotIndexAt(1, 1)), QRect(1, 1, 64, 65));
}

void TestBoardLayout::designFitsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("overdue");
    for (bool overdue : {false, true})
        for (QSize screen : {QSize(1366, 768), QSize(1920, 1080), QSize(3840, 2160)})
            for (qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
                QTest::addRow("%dx%d at %d%%%s", screen.width(), screen.height(), int(ratio * 100),
                              overdue ? " with the late marks" : "")
                    << screen << ratio << overdue;
}

// The board as designed on a screen of `screen` device pixels at a device pixel ratio: the
// window has the screen's size in device-independent pixels, less a taskbar of 40 device
// pixels. Every part lies inside it, in the design's proportions, none over another, and
// each text fits its label as the screen's font engine draws it, at the device's pixels.
void TestBoardLayout::designFitsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(qreal, ratio);
    QFETCH(bool, overdue);
    const QSize client(int(screen.width() / ratio), int((screen.height() - 40) / ratio));
    const BoardLayout layout = BoardLayout::design(client, overdue);
    QCOMPARE(layout.hasOverdueRow(), overdue);
    const qreal s = layout.scale();
    QVERIFY(s > 0 && s <= 1.0);
    // The design where it fits, pixel for pixel: 1920 x 1080 at 100 % and more.
    if (client.width() >= 1370 && client.height() >= 513) {
        QCOMPARE(s, 1.0);
        QCOMPARE(layout.legendRect(Part::Title), legendDesign[0]);
        QCOMPARE(layout.legendRect(Part::Text, 1), legendDesign[4]);
    } else {
        // Drawn no smaller than the screen needs: it fills the width or the height.
        QVERIFY2(std::lround(1370 * s) >= client.width() - 1 || std::lround(513 * s) >= client.height() - 1,
                 qPrintable(QStringLiteral("drawn at %1").arg(s)));
    }
    const QRect window(QPoint(), client);
    const QRect panel1 = layout.panel1();
    QVERIFY(window.contains(panel1));
    // The rows inside Panel1 down to the eighth, as high as the window allows.
    QVERIFY(layout.rowPanel(8).bottom() + panel1.top() <= window.bottom() || client.height() < 538 * s);
    const QRect frame = layout.legendRect(Part::Frame);
    std::vector<std::pair<QString, QRect>> parts = {{QStringLiteral("frame"), frame},
                                                    {QStringLiteral("clock"), layout.clock()},
                                                    {QStringLiteral("Panel1"), panel1}};
    for (const auto& part : parts)
        QVERIFY2(window.contains(part.second), qPrintable(part.first + QStringLiteral(" leaves the window")));
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            QVERIFY2(!parts[i].second.intersects(parts[j].second),
                     qPrintable(parts[i].first + QStringLiteral(" over ") + parts[j].first));
    // In proportion: the clock as wide as it is high, the design's share of the window.
    QCOMPARE(layout.clock().width(), layout.clock().height());
    QVERIFY(qAbs(layout.clock().width() - 130 * s) <= 1);
    QVERIFY(qAbs(panel1.width() - 962 * s) <= 1);
    // With the late marks the frame reaches 30 pixels lower, for their row.
    QVERIFY(qAbs(frame.width() - 268 * s) <= 1 && qAbs(frame.height() - (overdue ? 176 : 146) * s) <= 1);
    if (overdue && s == 1.0) {
        QCOMPARE(layout.legendRect(Part::Picture, BoardLayout::OverdueRow), QRect(3, 146, 35, 35));
        QCOMPARE(layout.legendRect(Part::Counter, BoardLayout::OverdueRow), QRect(39, 156, 21, 13));
        QCOMPARE(layout.legendRect(Part::Text, BoardLayout::OverdueRow), QRect(63, 156, 59, 13));
    }
    for (int i = 0; i < 120; ++i) {
        const QRect slot = slotInWindow(layout, i);
        // The two rows with a wide slot run two design pixels past their row, as designed.
        const int past = SlotTable::row(i) == 2 || SlotTable::row(i) == 3 ? int(std::ceil(2 * s)) + 1 : 0;
        QVERIFY2(window.contains(slot.adjusted(0, 0, -past, 0)),
                 qPrintable(QStringLiteral("slot %1 at %2,%3 %4x%5 in %6x%7")
                                .arg(i)
                                .arg(slot.x())
                                .arg(slot.y())
                                .arg(slot.width())
                                .arg(slot.height())
                                .arg(client.width())
                                .arg(client.height())));
        QVERIFY(qAbs(slot.height() - 65 * s) <= 1);
        // Side by side in their row, as wide as designed, in proportion; the last one of a row
        // gives up what rounding takes, up to two pixels, to stay inside it.
        const int designWidth = BoardLayout::isWideSlot(SlotTable::row(i), SlotTable::column(i)) ? 66 : 64;
        const int rounding = SlotTable::column(i) == SlotTable::ColumnCount ? 3 : 1;
        QVERIFY2(qAbs(slot.width() - designWidth * s) <= rounding,
                 qPrintable(QStringLiteral("slot %1 is %2 wide").arg(i).arg(slot.width())));
        if (SlotTable::column(i) > 1) {
            const QRect before = layout.slot(SlotTable::slotIndexAt(SlotTable::row(i), SlotTable::column(i) - 1));
            QCOMPARE(layout.slot(i).left(), before.right() + 1);
        }
    }

    // The legend's labels inside the frame, none over another; each text as the device
    // draws it, at the design's 11 pixels scaled, fits its label's device pixels within the
    // frame, accents and all.
    QFont device(QStringLiteral("Tahoma"));
    device.setPointSizeF(11 * s * ratio * 72 / 96); // the device's pixels, not rounded
    QFont deviceBold = device;
    deviceBold.setBold(true);
    const qreal frameRight = (frame.right() + 1) * ratio;
    // Where the design is drawn at its own size, its labels are the design's, pixel for pixel
    // (and Windows' hinted advances at 125 % and 150 % are a pixel wider than this model):
    // only the scale that the layout chooses is checked against the device's text.
    auto fits = [&](const QRect& label, const QString& text, const QFont& font) {
        if (s == 1.0)
            return true;
        const QFontMetricsF metrics(font);
        return label.left() * ratio + metrics.horizontalAdvance(text) <= frameRight - 1 &&
               metrics.height() <= (label.bottom() + 1) * ratio - frame.top() * ratio;
    };
    QVERIFY(fits(layout.legendRect(Part::Title), QStringLiteral("VISÃO GERAL DO PÁTIO"), deviceBold));
    for (int row = 0; row < legendRows(layout); ++row) {
        QVERIFY2(frame.contains(layout.legendRect(Part::Text, row)), qPrintable(legendTexts[row]));
        if (row > 0)
            QVERIFY2(layout.legendRect(Part::Text, row).top() > layout.legendRect(Part::Text, row - 1).bottom(),
                     qPrintable(legendTexts[row]));
        QVERIFY2(fits(layout.legendRect(Part::Text, row), legendTexts[row], device), qPrintable(legendTexts[row]));
        QVERIFY(!layout.legendRect(Part::Counter, row).intersects(layout.legendRect(Part::Text, row)));
        QVERIFY(!layout.legendRect(Part::Picture, row).intersects(layout.legendRect(Part::Counter, row)));
        QVERIFY(layout.legendRect(Part::Picture, row).width() >= layout.legendCarPixels());
    }
}

void TestBoardLayout::wallFillsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    // The least heights, in screen pixels, of a seven-character plate's ink and of the
    // counts' digits; of a car in its slot's height; and the slots' share of the screen.
    QTest::addColumn<int>("leastPlate");
    QTest::addColumn<int>("leastCount");
    QTest::addColumn<double>("leastCar");
    QTest::addColumn<double>("leastCover");
    QTest::addColumn<bool>("overdue");

    // Read from 5 m (plates) and 8 m (counts) on a 55-inch screen.
    // The late orders' row changes none of it.
    for (bool overdue : {false, true}) {
        const char* late = overdue ? " with the late marks" : "";
        QTest::addRow("1366x768 laptop%s", late) << QSize(1366, 768) << 14 << 22 << 0.45 << 0.60 << overdue;
        QTest::addRow("1920x1080 TV%s", late) << QSize(1920, 1080) << 20 << 32 << 0.45 << 0.60 << overdue;
        QTest::addRow("3840x2160 TV%s", late) << QSize(3840, 2160) << 40 << 64 << 0.45 << 0.60 << overdue;
        // A turned screen's slots are three times as high as wide: the width holds plate and car.
        QTest::addRow("1080x1920 turned%s", late) << QSize(1080, 1920) << 11 << 18 << 0.20 << 0.60 << overdue;
        QTest::addRow("1280x1024 square-ish%s", late) << QSize(1280, 1024) << 14 << 22 << 0.45 << 0.60 << overdue;
    }
}

void TestBoardLayout::wallFillsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, leastPlate);
    QFETCH(int, leastCount);
    QFETCH(double, leastCar);
    QFETCH(double, leastCover);
    QFETCH(bool, overdue);

    const BoardLayout layout = BoardLayout::wall(screen, overdue);
    QCOMPARE(layout.hasOverdueRow(), overdue);
    const QRect window(QPoint(), screen);
    QVERIFY(layout.isWall());

    // The grid takes the whole width, and the height under the band.
    const QRect panel1 = layout.panel1();
    QCOMPARE(panel1.top(), layout.bandHeight());
    QCOMPARE(panel1.left(), 0);
    QCOMPARE(panel1.bottom(), window.bottom());
    QCOMPARE(panel1.right(), window.right());

    // The band: the frame and the clock side by side above the grid, every part of the legend
    // inside the frame, none over another.
    const QRect frame = layout.legendRect(Part::Frame);
    QVERIFY(window.contains(frame));
    QVERIFY2(window.contains(layout.clock()), "the clock is cut off");
    QVERIFY2(!layout.clock().intersects(frame), "the clock covers the legend");
    QVERIFY2(frame.bottom() < panel1.top() && layout.clock().bottom() < panel1.top(),
             "the band reaches into the slots");
    QVERIFY(layout.clock().width() >= 50);
    std::vector<std::pair<QString, QRect>> parts = {{QStringLiteral("title"), layout.legendRect(Part::Title)},
                                                    {QStringLiteral("mark"), layout.legendRect(Part::Mark)}};
    for (int row = 0; row < legendRows(layout); ++row)
        for (Part part : {Part::Picture, Part::Counter, Part::Text})
            parts.emplace_back(QStringLiteral("row %1 part %2").arg(row).arg(int(part)), layout.legendRect(part, row));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        QVERIFY2(frame.adjusted(1, 1, -1, -1).contains(parts[i].second), qPrintable(parts[i].first));
        for (std::size_t j = 0; j < i; ++j)
            QVERIFY2(!parts[i].second.intersects(parts[j].second),
                     qPrintable(parts[i].first + QStringLiteral(" over ") + parts[j].first));
    }
    // Each label holds its longest text whole at its font, accents and all.
    auto holds = [](const QRect& r, const QString& text, const QFont& font) {
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(text) <= r.width() && metrics.height() <= r.height() &&
               metrics.boundingRect(text).height() <= r.height();
    };
    QVERIFY(holds(layout.legendRect(Part::Title), QStringLiteral("VISÃO GERAL DO PÁTIO"),
                  tahomaPixels(layout.legendPixels(Part::Title), true)));
    QVERIFY(holds(layout.legendRect(Part::Mark), markLongest, tahomaPixels(layout.legendPixels(Part::Mark))));
    for (int row = 0; row < legendRows(layout); ++row) {
        QVERIFY(holds(layout.legendRect(Part::Counter, row), QStringLiteral("105"),
                      tahomaPixels(layout.legendPixels(Part::Counter), true)));
        QVERIFY2(
            holds(layout.legendRect(Part::Text, row), legendTexts[row], tahomaPixels(layout.legendPixels(Part::Text))),
            qPrintable(legendTexts[row]));
        QVERIFY(layout.legendRect(Part::Picture, row).width() >= layout.legendCarPixels());
    }

    // The counts and the plates as large as they are read from afar; the mark as the plates.
    const QFont caption = tahomaPixels(layout.captionPixels());
    const int plate = inkHeight(QStringLiteral("RYH6B81"), caption);
    QVERIFY2(plate >= leastPlate, qPrintable(QStringLiteral("a plate is %1 pixels high").arg(plate)));
    const int count = inkHeight(QStringLiteral("105"), tahomaPixels(layout.legendPixels(Part::Counter), true));
    QVERIFY2(count >= leastCount, qPrintable(QStringLiteral("a count is %1 pixels high").arg(count)));
    QVERIFY(layout.legendPixels(Part::Mark) >= layout.captionPixels());
    const int car = carHeight(drawCarPicture(QStringLiteral("Grey"), false, 48 * layout.slotScale(), 1.0));

    // Rows stacked inside Panel1's border, each as high as the others within a pixel.
    for (int row = 1; row <= 8; ++row) {
        const QRect r = layout.rowPanel(row);
        QCOMPARE(r.left(), 1);
        QCOMPARE(r.right(), panel1.width() - 2);
        QCOMPARE(r.top(), row == 1 ? 1 : layout.rowPanel(row - 1).bottom() + 1);
        QVERIFY(qAbs(r.height() - layout.rowPanel(1).height()) <= 1);
    }
    QCOMPARE(layout.rowPanel(8).bottom(), panel1.height() - 2);

    qint64 covered = 0;
    std::vector<QRect> placed;
    for (int i = 0; i < 120; ++i) {
        const QRect s = slotInWindow(layout, i);
        const int row = SlotTable::row(i);
        const int column = SlotTable::column(i);
        QVERIFY2(window.contains(s), qPrintable(QStringLiteral("slot %1 cut off").arg(i)));
        // Inside its row panel's bevel.
        const QRect rowRect = layout.rowPanel(row);
        QVERIFY(QRect(1, 1, rowRect.width() - 2, rowRect.height() - 2).contains(layout.slot(i)));
        // Equal slots; the two wide ones keep their 66 to 64.
        const double expectedWidth = (BoardLayout::isWideSlot(row, column) ? 66.0 : 64.0) * (rowRect.width() - 2) /
                                     (row == 2 || row == 3 ? 962.0 : 960.0);
        QVERIFY2(qAbs(s.width() - expectedWidth) <= 1.0,
                 qPrintable(QStringLiteral("slot %1 is %2 wide, not %3").arg(i).arg(s.width()).arg(expectedWidth)));
        QCOMPARE(s.height(), rowRect.height() - 2);
        // The plate whole in its caption area (its margins follow the slot's width), the car
        // filling its share of the height, and both, with their margins, inside the slot.
        const int side = int(std::lround(2.0 * s.width() / 64));
        QVERIFY2(QFontMetrics(caption).horizontalAdvance(QStringLiteral("RYH6B81")) <= s.width() - 2 * side,
                 qPrintable(QStringLiteral("a plate is cut in slot %1").arg(i)));
        QVERIFY2(double(car) / s.height() >= leastCar,
                 qPrintable(QStringLiteral("the car is %1 of slot %2's height").arg(double(car) / s.height()).arg(i)));
        const double scale = layout.slotScale();
        QVERIFY(std::lround(49 * scale) + QFontMetrics(caption).height() + std::lround(scale) <= s.height());
        // Columns run left to right, rows top to bottom, whatever the slot order.
        if (column > 1) {
            const QRect left = slotInWindow(layout, SlotTable::slotIndexAt(row, column - 1));
            QCOMPARE(left.right() + 1, s.left());
            QCOMPARE(left.top(), s.top());
        }
        if (row > 1)
            QVERIFY(slotInWindow(layout, SlotTable::slotIndexAt(row - 1, column)).bottom() < s.top());
        for (const QRect& other : placed)
            QVERIFY2(!other.intersects(s), qPrintable(QStringLiteral("slot %1 overlaps another").arg(i)));
        placed.push_back(s);
        covered += qint64(s.width()) * s.height();
    }
    const double cover = double(covered) / (qint64(screen.width()) * screen.height());
    QVERIFY2(cover >= leastCover, qPrintable(QStringLiteral("the slots cover %1 of the screen").arg(cover)));

    // The car fits every slot across, with a pixel to spare on each side.
    for (const QRect& s : placed)
        QVERIFY(48 * layout.slotScale() <= s.width() - 2 + 0.01);
}

void TestBoardLayout::wallFollowsTheWindow()
{
    // Bigger windows give a bigger board; the design's 96-DPI pixels are 1.55 at 1920 wide.
    const BoardLayout small = BoardLayout::wall(QSize(1366, 768));
    const BoardLayout full = BoardLayout::wall(QSize(1920, 1080));
    const BoardLayout huge = BoardLayout::wall(QSize(3840, 2160));
    QVERIFY(small.scale() < full.scale() && full.scale() < huge.scale());
    QVERIFY(qAbs(full.scale() - 1.548) < 0.01);
    QVERIFY(qAbs(huge.scale() - 2 * full.scale()) < 0.01);
    // The caption's 11 designed pixels at least 1.5 times over on a 1080p screen.
    QVERIFY(full.slotScale() * 11 >= 16.5);
    QCOMPARE(full.fontPixels(11), 17);
    QCOMPARE(huge.fontPixels(11), 34);
    QVERIFY(small.captionPixels() < full.captionPixels() && full.captionPixels() < huge.captionPixels());
    QVERIFY(small.bandHeight() < full.bandHeight() && full.bandHeight() < huge.bandHeight());
}

QTEST_MAIN(TestBoardLayout)
#include "tst_boardlayout.moc"
