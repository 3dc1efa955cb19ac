#include "AnalogClock.h"
#include "BalloonHint.h"
#include "BoardTick.h"
#include "PictureBox.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

const char* const legendCars[] = {"red", "yellow", "green", "Grey"};
const char* const legendLabels[] = {"Label1",          "lblQtAberto", "lblAberto",  "lblQtAprovacao", "lblAprovacao",
                                    "lblQtAguardando", "lblRetirada", "lblQtLivre", "lblLivre"};

// Where a picture box's car is opaque, in the window's coordinates: the pixels its
// picture really draws, cut to the box as the box cuts it.
QRect drawnCar(const TForm1& form, const char* name, bool* cut)
{
    auto* box = form.findChild<PictureBox*>(QLatin1String(name));
    const QImage image = box->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = box->pixmap().devicePixelRatio();
    QRect opaque;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                opaque |= QRect(int(x / ratio), int(y / ratio), 1, 1);
    const QRect inBox = opaque.translated(box->pictureRect().topLeft());
    *cut = !box->rect().contains(inBox);
    return inBox.translated(box->pos()) & box->geometry();
}

void addOrders(TestDatabase& db)
{
    db.exec(QStringLiteral(
        "INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, tipopedido, placa, marca, "
        "modelo, vlliquido) VALUES (4001, 1, 1, 1, 'A', 'S', 'I', 'BRA2E19', 'Fiat', 'Strada', 1234.5), "
        "(4002, 2, 1, 1, 'O', 'S', 'I', NULL, 'Fiat', 'Uno', 10), "
        "(4003, 3, 1, 1, 'R', 'S', 'I', 'MMM9M99', 'Fiat', 'Toro', 99.9)"));
}

// How wide the upright strokes of the dark text on `background` are, in pixels: all the ink
// (a pixel as dark as black counts 1) over the number of runs of mostly inked pixels along
// the rows, each upright stroke crossing a row in one run.
qreal strokeWidth(const QImage& image, const QColor& background)
{
    const qreal paper = qGray(background.rgb());
    qreal ink = 0;
    int runs = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool inRun = false;
        for (int x = 0; x < image.width(); ++x) {
            const qreal darkness = std::clamp(1 - qGray(image.pixel(x, y)) / paper, 0.0, 1.0);
            ink += darkness;
            if (darkness >= 0.5 && !inRun)
                ++runs;
            inRun = darkness >= 0.5;
        }
    }
    return runs ? ink / runs : 0;
}

// `text` drawn in regular Tahoma of `pixels` pixels, as the label's text would be, unbold.
QImage regularText(const QString& text, int pixels, const QColor& background)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(2, 2 + metrics.ascent()), text);
    return image;
}

} // namespace

class TestWallMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void legendCarsWholeAndApart_data();
    void legendCarsWholeAndApart();
    void legendBoldIsDrawnBold_data();
    void legendBoldIsDrawnBold();
    void wallScalesEverything_data();
    void wallScalesEverything();
    void relayoutFollowsTheWindow();

private:
    void tick();
    void showAt(QSize size);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TForm1> m_form;
};

void TestWallMode::initTestCase()
{
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    ensureTahoma();
    m_db = std::make_unique<TestDatabase>();
    m_db->createOrderDatabase();
}

void TestWallMode::init()
{
    m_db->exec(QStringLiteral("USE tolmara"));
    m_db->clearOrders();
    m_db->execAll({QStringLiteral("INSERT INTO cadcliente VALUES (1, 'João da Silva')"),
                   QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real')")});
}

void TestWallMode::cleanup()
{
    m_form.reset();
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
}

void TestWallMode::tick()
{
    const BoardTick tick = runBoardTick(*m_form, 30000);
    QVERIFY(tick.ended);
    QVERIFY(tick.succeeded);
}

void TestWallMode::showAt(QSize size)
{
#ifdef Q_OS_WIN
    // Windows lets a framed window grow no larger than the screen and its frame, and this
    // screen may be smaller than the sizes tried here; a window without a frame it sizes as asked.
    m_form->setWindowFlag(Qt::FramelessWindowHint);
#endif
    m_form->resize(size);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_COMPARE(m_form->size(), size);
}

void TestWallMode::legendCarsWholeAndApart_data()
{
    QTest::addColumn<bool>("wall");
    QTest::addColumn<QSize>("size");
    QTest::addRow("as designed") << false << TForm1::DesignClientSize;
    QTest::addRow("wall 1366x768") << true << QSize(1366, 768);
    QTest::addRow("wall 1920x1080") << true << QSize(1920, 1080);
    QTest::addRow("wall 3840x2160") << true << QSize(3840, 2160);
}

void TestWallMode::legendCarsWholeAndApart()
{
    QFETCH(bool, wall);
    QFETCH(QSize, size);
    m_form = std::make_unique<TForm1>(TestDatabase::boardSettings(), wall ? TForm1::Mode::Wall : TForm1::Mode::Design);
    showAt(size);

    const QRect frame = m_form->findChild<QWidget*>(QStringLiteral("Shape1"))->geometry().adjusted(1, 1, -1, -1);
    // The free count at its widest: three digits.
    auto* free = m_form->findChild<QLabel*>(QStringLiteral("lblQtLivre"));
    free->setText(QStringLiteral("100"));
    QRect previous;
    for (const char* name : legendCars) {
        bool cut = true;
        const QRect car = drawnCar(*m_form, name, &cut);
        QVERIFY2(!car.isEmpty(), name);
        QVERIFY2(!cut, qPrintable(QStringLiteral("%1 is cut off by its box").arg(QLatin1String(name))));
        QVERIFY2(frame.contains(car), qPrintable(QStringLiteral("%1 pokes out of the frame").arg(QLatin1String(name))));
        QVERIFY2(!previous.intersects(car),
                 qPrintable(QStringLiteral("%1 overlaps the car above").arg(QLatin1String(name))));
        previous = car;
    }
    bool cut = false;
    const QRect grey = drawnCar(*m_form, "Grey", &cut);
    const QFontMetrics metrics(free->font());
    QRect text = free->geometry();
    text.setLeft(text.right() - metrics.horizontalAdvance(free->text()));
    QVERIFY2(!text.intersects(grey), "the free count is drawn over the grey car");
    QVERIFY(free->width() >= metrics.horizontalAdvance(free->text()));
    m_form->hide();
}

void TestWallMode::legendBoldIsDrawnBold_data()
{
    legendCarsWholeAndApart_data();
}

void TestWallMode::legendBoldIsDrawnBold()
{
    QFETCH(bool, wall);
    QFETCH(QSize, size);
    m_form = std::make_unique<TForm1>(TestDatabase::boardSettings(), wall ? TForm1::Mode::Wall : TForm1::Mode::Design);
    showAt(size);

    // The title and the counts are drawn bold, their plain neighbours regular: measured
    // against the same text drawn in regular Tahoma of the same size.
    struct Label
    {
        const char* name;
        bool bold;
    };
    const Label labels[] = {{"Label1", true},          {"lblQtAberto", true}, {"lblQtAprovacao", true},
                            {"lblQtAguardando", true}, {"lblQtLivre", true},  {"lblAberto", false},
                            {"lblLivre", false}};
    for (const Label& label : labels) {
        auto* l = m_form->findChild<QLabel*>(QLatin1String(label.name));
        QVERIFY2(l, label.name);
        const QColor paper = l->palette().color(QPalette::Window);
        const qreal drawn = strokeWidth(l->grab().toImage(), paper);
        const qreal regular = strokeWidth(regularText(l->text(), QFontInfo(l->font()).pixelSize(), paper), paper);
        const QString measured = QStringLiteral("%1: strokes %2 px, regular %3 px")
                                     .arg(QLatin1String(label.name))
                                     .arg(drawn, 0, 'f', 2)
                                     .arg(regular, 0, 'f', 2);
        // Drawn from the regular's outlines, the bold came out at 1.0 times the regular;
        // overstruck, at 1.7 to 2.
        if (label.bold)
            QVERIFY2(drawn >= 1.4 * regular, qPrintable(measured));
        else
            QVERIFY2(drawn <= 1.1 * regular, qPrintable(measured));
    }
    m_form->hide();
}

void TestWallMode::wallScalesEverything_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("captionPixels"); // at least
    QTest::addColumn<int>("legendPixels");
    // The caption's designed 11 pixels at least 1.5 times over on a 1080p screen.
    QTest::addRow("1366x768") << QSize(1366, 768) << 11 << 12;
    QTest::addRow("1920x1080") << QSize(1920, 1080) << 17 << 17;
    QTest::addRow("3840x2160") << QSize(3840, 2160) << 33 << 34;
}

void TestWallMode::wallScalesEverything()
{
    QFETCH(QSize, size);
    QFETCH(int, captionPixels);
    QFETCH(int, legendPixels);
    addOrders(*m_db);
    m_form = std::make_unique<TForm1>(TestDatabase::boardSettings(), TForm1::Mode::Wall);
    showAt(size);
    tick();

    const QRect window = m_form->rect();
    for (int i = 0; i < 120; ++i) {
        TSlotButton* slot = m_form->slotButton(i);
        const QRect inWindow(slot->mapTo(m_form.get(), QPoint()), slot->size());
        QVERIFY2(window.contains(inWindow), qPrintable(slot->objectName()));
        QVERIFY(QFontInfo(slot->font()).pixelSize() >= captionPixels);
        // Drawn for the size it is shown at: one picture pixel per screen pixel, and whole.
        for (const QPixmap& picture : {slot->picture(), slot->hotPicture()}) {
            QCOMPARE(QSizeF(picture.size()) / picture.devicePixelRatio(), picture.deviceIndependentSize());
            QVERIFY(slot->rect().contains(QRect(QPoint(), picture.deviceIndependentSize().toSize())));
        }
        QVERIFY(qAbs(slot->picture().deviceIndependentSize().width() - 48 * m_form->layout().slotScale()) <= 1);
        QVERIFY(slot->rect().contains(slot->pictureRect()));
        QVERIFY(slot->rect().contains(slot->captionRect()));
        QVERIFY(!slot->pictureRect().intersects(slot->captionRect()));
    }
    // A seven-letter plate at the wall's size fits its slot whole.
    TSlotButton* third = m_form->slotButton(2);
    QCOMPARE(third->text(), QStringLiteral("MMM9M99"));
    QVERIFY(QFontMetrics(third->font()).horizontalAdvance(third->text()) <= third->captionRect().width());

    const QRect frame = m_form->findChild<QWidget*>(QStringLiteral("Shape1"))->geometry();
    for (const char* name : legendLabels) {
        auto* l = m_form->findChild<QLabel*>(QLatin1String(name));
        QCOMPARE(QFontInfo(l->font()).pixelSize(), legendPixels);
        QVERIFY2(l->width() >= QFontMetrics(l->font()).horizontalAdvance(l->text()), name);
        QVERIFY2(frame.contains(l->geometry()), name);
    }
    QCOMPARE(m_form->findChild<QLabel*>(QStringLiteral("lblQtAberto"))->text(), QStringLiteral("01"));
    QVERIFY(m_form->clock()->width() >= frame.width() - 2);

    // The balloon grows with the slots, and stays on the screen.
    TSlotButton* first = m_form->slotButton(0);
    const QPoint at = first->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, first->mapToGlobal(at));
    QApplication::sendEvent(first, &help);
    BalloonHint* balloon = BalloonHint::current();
    QTRY_VERIFY(balloon && balloon->isVisible());
    QCOMPARE(balloon->lines().size(), 6);
    QVERIFY(QFontInfo(balloon->font()).pixelSize() >= captionPixels);
    QVERIFY(first->screen()->availableGeometry().contains(balloon->geometry()));
    m_form->hide();
}

void TestWallMode::relayoutFollowsTheWindow()
{
    addOrders(*m_db);
    m_form = std::make_unique<TForm1>(TestDatabase::boardSettings(), TForm1::Mode::Wall);
    showAt(QSize(1920, 1080));
    tick();
    TSlotButton* first = m_form->slotButton(0);
    const QPixmap before = first->picture();
    const int captionBefore = QFontInfo(first->font()).pixelSize();

    m_form->resize(3840, 2160);
    QTRY_COMPARE(m_form->size(), QSize(3840, 2160));
    // Everything twice the size; the slot still shows its order.
    QCOMPARE(first->text(), QStringLiteral("BRA2E19"));
    QVERIFY(qAbs(first->picture().deviceIndependentSize().width() - 2 * before.deviceIndependentSize().width()) <= 1);
    QVERIFY(qAbs(QFontInfo(first->font()).pixelSize() - 2 * captionBefore) <= 1);
    QCOMPARE(first->picture().cacheKey(), m_form->pairPicture(SlotPicture::Open, false).cacheKey());
    QCOMPARE(m_form->slotButton(5)->picture().cacheKey(), m_form->pairPicture(SlotPicture::Free, false).cacheKey());
    const QRect panel1 = m_form->findChild<QWidget*>(QStringLiteral("Panel1"))->geometry();
    QCOMPARE(panel1.right(), 3839);
    QCOMPARE(panel1.bottom(), 2159);
    m_form->hide();
}

QTEST_MAIN(TestWallMode)
#include "tst_wallmode.moc"
