/*
 * Draws a bevelled panel and an outlined shape into images and compares chosen pixels with exact
 * colours, so a misplaced edge or a wrong palette role shows. The two bevel tests are
 * table-driven: Qt Test runs the slot once for each row its _data slot adds. The repaint test
 * instead shows the panel on screen and counts the paints that one change causes.
 */
#include "BevelPanel.h"
#include "PaintCounter.h"
#include "ShapeFrame.h"

#include <QTest>
#include <functional>

namespace {

const QColor light(0x00, 0xFF, 0x00);
const QColor dark(0xFF, 0x00, 0xFF);

// Light and dark in colours no fill uses, so each edge shows which role it was drawn in.
QPalette bevelPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Light, light);
    palette.setColor(QPalette::Dark, dark);
    return palette;
}

} // namespace

using PanelChange = std::function<void(BevelPanel&)>;
// The test table stores and fetches its cells through Qt's meta-type system, so a function used as
// a column needs a meta type.
Q_DECLARE_METATYPE(PanelChange)

class TestPanels : public QObject
{
    Q_OBJECT

private slots:
    void bevelEdges_data();
    void bevelEdges();
    void bevelRepaintsOnlyOnChange_data();
    void bevelRepaintsOnlyOnChange();
    void shapeFrame();
};

void TestPanels::bevelEdges_data()
{
    QTest::addColumn<BevelPanel::Bevel>("bevel");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");
    // Edge width in pixels: it decides what pixel (1, 1) must show and how far the contents
    // rectangle shrinks.
    QTest::addColumn<int>("inset");

    const QColor white(Qt::white);
    const QColor cream(0xFF, 0xF8, 0xE0);
    QTest::newRow("raised: light top-left") << BevelPanel::Bevel::Raised << white << light << dark << 1;
    QTest::newRow("lowered: dark top-left") << BevelPanel::Bevel::Lowered << white << dark << light << 1;
    QTest::newRow("none: fill to the edge") << BevelPanel::Bevel::None << white << white << white << 0;
    QTest::newRow("raised on another fill") << BevelPanel::Bevel::Raised << cream << light << dark << 1;
}

void TestPanels::bevelEdges()
{
    QFETCH(BevelPanel::Bevel, bevel);
    QFETCH(QColor, fill);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);
    QFETCH(int, inset);

    BevelPanel panel;
    panel.setPalette(bevelPalette());
    panel.resize(40, 20);
    panel.setBevel(bevel);
    panel.setColor(fill);
    const QImage shot = panel.grab().toImage();

    // In a 40 by 20 panel the last column is 39 and the last row 19. The edges are sampled at
    // their middles, away from the corners where light meets dark.
    QCOMPARE(shot.pixelColor(20, 0), topLeft);
    QCOMPARE(shot.pixelColor(0, 10), topLeft);
    QCOMPARE(shot.pixelColor(20, 19), bottomRight);
    QCOMPARE(shot.pixelColor(39, 10), bottomRight);
    // One step in from the corner must be fill already, which holds the edge to one pixel. Without
    // a bevel, topLeft is the fill colour itself.
    QCOMPARE(shot.pixelColor(1, 1), inset ? fill : topLeft);
    QCOMPARE(shot.pixelColor(20, 10), fill);
    QCOMPARE(panel.contentsRect(), panel.rect().adjusted(inset, inset, -inset, -inset));
}

void TestPanels::bevelRepaintsOnlyOnChange_data()
{
    QTest::addColumn<PanelChange>("change");
    QTest::addColumn<int>("paints");

    // The two rows expecting 0 paints rely on a new panel being raised and white, as the test sets
    // neither beforehand.
    QTest::newRow("same bevel") << PanelChange([](BevelPanel& p) { p.setBevel(BevelPanel::Bevel::Raised); }) << 0;
    QTest::newRow("same colour") << PanelChange([](BevelPanel& p) { p.setColor(Qt::white); }) << 0;
    QTest::newRow("lowered") << PanelChange([](BevelPanel& p) { p.setBevel(BevelPanel::Bevel::Lowered); }) << 1;
    QTest::newRow("grey") << PanelChange([](BevelPanel& p) { p.setColor(Qt::gray); }) << 1;
}

void TestPanels::bevelRepaintsOnlyOnChange()
{
    QFETCH(PanelChange, change);
    QFETCH(int, paints);

    BevelPanel panel;
    panel.resize(40, 20);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Paints still pending from the first show are handled before the counter goes in; otherwise
    // they would be counted as the change's.
    QCoreApplication::processEvents();

    PaintCounter counter;
    panel.installEventFilter(&counter);
    change(panel);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, paints);
}

void TestPanels::shapeFrame()
{
    ShapeFrame frame;
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    frame.setPalette(palette);
    frame.resize(30, 12);
    const QImage shot = frame.grab().toImage();

    // The middle of each side and two opposite corners of a 30 by 12 frame; the pixels diagonally
    // inside those corners must show the Button colour.
    for (const QPoint edge : {QPoint(0, 0), QPoint(15, 0), QPoint(29, 6), QPoint(29, 11), QPoint(15, 11), QPoint(0, 6)})
        QCOMPARE(shot.pixelColor(edge), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(1, 1), QColor(0xD4, 0xD0, 0xC8));
    QCOMPARE(shot.pixelColor(28, 10), QColor(0xD4, 0xD0, 0xC8));
}

QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
