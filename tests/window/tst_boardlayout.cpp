#include "BoardLayout.h"
#include "SlotTable.h"

#include <QTest>
#include <vector>

namespace {

// Where slot `i` stands in the window.
QRect slotInWindow(const BoardLayout& layout, int i)
{
    const QRect row = layout.rowPanel(SlotTable::row(i));
    return layout.slot(i).translated(layout.panel1().topLeft() + row.topLeft());
}

// The legend's frame and labels as designed. (Its picture boxes are checked by what they
// draw: the lowest box reaches below the frame, its car does not.)
const std::vector<QRect> legendDesign = {
    {2, 3, 268, 146},  {8, 8, 131, 13},  {39, 39, 21, 13},  {63, 39, 57, 13},  {39, 69, 21, 13},
    {63, 69, 199, 13}, {39, 97, 21, 13}, {63, 97, 125, 13}, {39, 126, 21, 13}, {63, 126, 28, 13},
};

} // namespace

class TestBoardLayout : public QObject
{
    Q_OBJECT

private slots:
    void designIsThePixels();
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
    for (const QRect& r : legendDesign)
        QCOMPARE(layout.legendRect(r), r);
    // Row 2 runs columns 15..1; its column 15 is one of the two wide slots.
    QCOMPARE(layout.slot(SlotTable::slotIndexAt(2, 15)), QRect(1 + 14 * 64, 1, 66, 65));
    QCOMPARE(layout.slot(SlotTable::slotIndexAt(3, 7)), QRect(1 + 5 * 64 + 66, 1, 64, 65));
    QCOMPARE(layout.slot(SlotTable::slotIndexAt(1, 1)), QRect(1, 1, 64, 65));
}

void TestBoardLayout::wallFillsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("leastSlot"); // 0: no minimum asked at this size
    QTest::addColumn<double>("leastCover");

    QTest::addRow("1366x768 laptop") << QSize(1366, 768) << QSize(64, 65) << 0.60;
    // At least 1.35 x the designed 64 x 65.
    QTest::addRow("1920x1080 TV") << QSize(1920, 1080) << QSize(87, 88) << 0.60;
    QTest::addRow("3840x2160 TV") << QSize(3840, 2160) << QSize(174, 176) << 0.60;
    QTest::addRow("1080x1920 turned") << QSize(1080, 1920) << QSize(0, 0) << 0.0;
    QTest::addRow("1280x1024 square-ish") << QSize(1280, 1024) << QSize(64, 65) << 0.0;
}

void TestBoardLayout::wallFillsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, leastSlot);
    QFETCH(double, leastCover);

    const BoardLayout layout = BoardLayout::wall(screen);
    const QRect window(QPoint(), screen);
    QVERIFY(layout.isWall());

    // The grid takes the whole height and the width right of the legend, to the edge.
    const QRect panel1 = layout.panel1();
    QCOMPARE(panel1.top(), 0);
    QCOMPARE(panel1.bottom(), window.bottom());
    QCOMPARE(panel1.right(), window.right());
    const QRect frame = layout.legendRect(legendDesign[0]);
    QVERIFY2(frame.right() < panel1.left(), "the legend reaches into the slots");
    QVERIFY(window.contains(frame));
    QVERIFY2(window.contains(layout.clock()), "the clock is cut off");
    QVERIFY2(!layout.clock().intersects(frame), "the clock covers the legend");
    QVERIFY2(layout.clock().right() < panel1.left(), "the clock reaches into the slots");
    QVERIFY(layout.clock().width() >= 130);
    for (const QRect& r : legendDesign)
        QVERIFY2(frame.contains(layout.legendRect(r)), "a legend component outside the frame");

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
        if (!leastSlot.isEmpty()) {
            QVERIFY2(s.width() >= leastSlot.width() && s.height() >= leastSlot.height(),
                     qPrintable(QStringLiteral("slot %1 is %2 x %3").arg(i).arg(s.width()).arg(s.height())));
        }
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

    // What a slot draws fits every slot, in its designed proportions, to the rounding of its edges.
    const double scale = layout.slotScale();
    for (const QRect& s : placed)
        QVERIFY(64 * scale <= s.width() + 1 && 65 * scale <= s.height() + 1);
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
}

QTEST_GUILESS_MAIN(TestBoardLayout)
#include "tst_boardlayout.moc"
