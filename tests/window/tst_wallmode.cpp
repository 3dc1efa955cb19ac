#include "AnalogClock.h"
#include "BalloonHint.h"
#include "BoardLayout.h"
#include "BoardTick.h"
#include "DatabaseError.h"
#include "MemoryFetch.h"
#include "OpenBoard.h"
#include "PictureBox.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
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
    void longCaptionsShrinkWhole_data();
    void longCaptionsShrinkWhole();
    void markSaysLiveOrStale_data();
    void markSaysLiveOrStale();
    void errorBoxGrowsWithTheBoard();

private:
    void tick();
    void showAt(QSize size);

    std::unique_ptr<TestDatabase> m_db;
    // The orders in memory that a window may be refreshed from; it outlives the window.
    std::unique_ptr<MemoryFetch> m_fetch;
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
    m_fetch.reset();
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
    m_form = std::make_unique<OpenBoard>(TestDatabase::boardSettings(), wall ? TForm1::Mode::Wall : TForm1::Mode::Design);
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
    m_form = std::make_unique<OpenBoard>(TestDatabase::boardSettings(), wall ? TForm1::Mode::Wall : TForm1::Mode::Design);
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
    QTest::addColumn<int>("textPixels");    // the legend's title and texts
    QTest::addColumn<int>("counterPixels");
    QTest::addColumn<int>("balloonPixels"); // at least
    // Plates and counts large enough to be read from across a workshop (tst_boardlayout).
    QTest::addRow("1366x768") << QSize(1366, 768) << 20 << 18 << 33 << 13;
    QTest::addRow("1920x1080") << QSize(1920, 1080) << 28 << 25 << 46 << 19;
    QTest::addRow("3840x2160") << QSize(3840, 2160) << 57 << 50 << 93 << 39;
}

void TestWallMode::wallScalesEverything()
{
    QFETCH(QSize, size);
    QFETCH(int, captionPixels);
    QFETCH(int, textPixels);
    QFETCH(int, counterPixels);
    QFETCH(int, balloonPixels);
    addOrders(*m_db);
    m_form = std::make_unique<OpenBoard>(TestDatabase::boardSettings(), TForm1::Mode::Wall);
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
    // A seven-letter plate of the widest letters is drawn whole, hardly smaller than the others.
    TSlotButton* third = m_form->slotButton(2);
    QCOMPARE(third->text(), QStringLiteral("MMM9M99"));
    const QFont plateFont = third->shownCaptionFont();
    QVERIFY(QFontMetrics(plateFont).horizontalAdvance(third->text()) <= third->captionRect().width());
    QVERIFY(QFontInfo(plateFont).pixelSize() >= 0.85 * QFontInfo(third->font()).pixelSize());

    const QRect frame = m_form->findChild<QWidget*>(QStringLiteral("Shape1"))->geometry();
    for (const char* name : legendLabels) {
        auto* l = m_form->findChild<QLabel*>(QLatin1String(name));
        const bool counter = QByteArray(name).startsWith("lblQt");
        QCOMPARE(QFontInfo(l->font()).pixelSize(), counter ? counterPixels : textPixels);
        QVERIFY2(l->width() >= QFontMetrics(l->font()).horizontalAdvance(l->text()), name);
        QVERIFY2(frame.contains(l->geometry()), name);
    }
    QCOMPARE(m_form->findChild<QLabel*>(QStringLiteral("lblQtAberto"))->text(), QStringLiteral("01"));
    // The clock beside the legend, as high as its frame, and the slots under both.
    const QRect clock = m_form->clock()->geometry();
    QVERIFY(clock.left() > frame.right());
    QCOMPARE(clock.height(), frame.height());
    QVERIFY(clock.width() >= 60);
    const QRect panel1 = m_form->findChild<QWidget*>(QStringLiteral("Panel1"))->geometry();
    QVERIFY(panel1.top() > std::max(frame.bottom(), clock.bottom()));
    // The mark is by the legend, in it, and at least as large as the plates.
    auto* mark = m_form->findChild<QLabel*>(QStringLiteral("lblAtualizado"));
    QVERIFY(mark);
    QVERIFY(frame.contains(mark->geometry()));
    QVERIFY(QFontInfo(mark->font()).pixelSize() >= QFontInfo(third->font()).pixelSize());

    // The balloon grows with the slots, and stays on the screen.
    TSlotButton* first = m_form->slotButton(0);
    const QPoint at = first->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, first->mapToGlobal(at));
    QApplication::sendEvent(first, &help);
    BalloonHint* balloon = BalloonHint::current();
    QTRY_VERIFY(balloon && balloon->isVisible());
    QCOMPARE(balloon->lines().size(), 6);
    QVERIFY(QFontInfo(balloon->font()).pixelSize() >= balloonPixels);
    QVERIFY(first->screen()->availableGeometry().contains(balloon->geometry()));
    m_form->hide();
}

void TestWallMode::relayoutFollowsTheWindow()
{
    addOrders(*m_db);
    m_form = std::make_unique<OpenBoard>(TestDatabase::boardSettings(), TForm1::Mode::Wall);
    showAt(QSize(1920, 1080));
    tick();
    TSlotButton* first = m_form->slotButton(0);
    const QPixmap before = first->picture();
    const int captionBefore = QFontInfo(first->font()).pixelSize();
    // The cars are drawn for the lowest slot.
    auto lowestSlot = [this] {
        int lowest = m_form->slotButton(0)->height();
        for (int i = 1; i < 120; ++i)
            lowest = std::min(lowest, m_form->slotButton(i)->height());
        return lowest;
    };
    const int lowestBefore = lowestSlot();

    m_form->resize(3840, 2160);
    QTRY_COMPARE(m_form->size(), QSize(3840, 2160));
    // Everything about twice the size (the band's lines and margins are rounded on their own);
    // the slot still shows its order. The car grows as the slots do, not the screen: it gets
    // what the caption's line leaves of the lowest slot, and that slot's own rounding shows
    // the more in it as the line is taller (with Windows' GDI, a fifth of an em taller).
    QCOMPARE(first->text(), QStringLiteral("BRA2E19"));
    const qreal slotsGrown = qreal(lowestSlot()) / lowestBefore;
    QVERIFY2(qAbs(slotsGrown - 2) <= 0.05, qPrintable(QString::number(slotsGrown)));
    const qreal grown = first->picture().deviceIndependentSize().width() / before.deviceIndependentSize().width();
    QVERIFY2(qAbs(grown - slotsGrown) <= 0.05,
             qPrintable(QStringLiteral("the car grew %1 times, the slots %2").arg(grown).arg(slotsGrown)));
    QVERIFY(qAbs(QFontInfo(first->font()).pixelSize() - 2 * captionBefore) <= 1);
    QCOMPARE(first->picture().cacheKey(), m_form->pairPicture(SlotPicture::Open, false).cacheKey());
    QCOMPARE(m_form->slotButton(5)->picture().cacheKey(), m_form->pairPicture(SlotPicture::Free, false).cacheKey());
    const QRect panel1 = m_form->findChild<QWidget*>(QStringLiteral("Panel1"))->geometry();
    QCOMPARE(panel1.right(), 3839);
    QCOMPARE(panel1.bottom(), 2159);
    m_form->hide();
}

void TestWallMode::longCaptionsShrinkWhole_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shrinks");
    QTest::addRow("a seven-character plate") << QStringLiteral("RYH6B81") << false;
    QTest::addRow("an older plate") << QStringLiteral("HMA-9991") << true;
    QTest::addRow("no plate") << QStringLiteral("SEM PLACA") << true;
    QTest::addRow("a plate typed in wide letters") << QStringLiteral("WMW0W00") << true;
    QTest::addRow("something else in the column") << QStringLiteral("VEÍCULO DA OFICINA, SEM PLACA AINDA") << true;
}

void TestWallMode::longCaptionsShrinkWhole()
{
    QFETCH(QString, caption);
    QFETCH(bool, shrinks);
    m_fetch = std::make_unique<MemoryFetch>(std::vector{orderRow(7001, QStringLiteral("A"), caption)});
    m_form = std::make_unique<OpenBoard>(*m_fetch, TForm1::Mode::Wall);
    showAt(QSize(1920, 1080));
    const BoardTick done = runBoardTick(*m_form, 5000);
    QVERIFY(done.succeeded);
    TSlotButton* slot = m_form->slotButton(0);
    QCOMPARE(slot->text(), caption);

    // Drawn whole, and shrunk only as far as it must be: a pixel larger would not fit.
    const QFont shown = slot->shownCaptionFont();
    const int pixels = QFontInfo(shown).pixelSize();
    const int room = slot->captionRect().width();
    QVERIFY(QFontMetrics(shown).horizontalAdvance(caption) <= room);
    QCOMPARE(pixels < QFontInfo(slot->font()).pixelSize(), shrinks);
    if (shrinks) {
        QFont larger = shown;
        larger.setPixelSize(pixels + 1);
        QVERIFY(QFontMetrics(larger).horizontalAdvance(caption) > room);
    }
    // Its ink stays inside the slot, off both edges: nothing cut, no "…".
    const QImage image = slot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    int left = image.width();
    int right = -1;
    const QRect area(slot->captionRect().topLeft() * ratio, slot->captionRect().size() * ratio);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QVERIFY2(right > left, "no caption drawn");
    QVERIFY2(left > 0 && right < image.width() - 1,
             qPrintable(QStringLiteral("ink from %1 to %2").arg(left).arg(right)));
    m_form->hide();
}

void TestWallMode::markSaysLiveOrStale_data()
{
    // Each tick's outcome, and what the mark says after it: "" for before any success.
    QTest::addColumn<QList<bool>>("outcomes");
    QTest::addRow("live, stale, live again") << QList<bool>{true, false, false, true};
    QTest::addRow("failing from the start") << QList<bool>{false, false, true};
}

void TestWallMode::markSaysLiveOrStale()
{
    QFETCH(QList<bool>, outcomes);
    m_fetch =
        std::make_unique<MemoryFetch>(std::vector{orderRow(7001, QStringLiteral("A"), QStringLiteral("BRA2E19"))});
    MemoryFetch& fetch = *m_fetch;
    m_form = std::make_unique<OpenBoard>(fetch, TForm1::Mode::Wall);
    showAt(QSize(1920, 1080));
    auto* mark = m_form->findChild<QLabel*>(QStringLiteral("lblAtualizado"));
    QVERIFY(mark);
    const QColor text = m_form->palette().color(QPalette::WindowText);
    QVERIFY(text != QColor(Qt::red));
    auto colour = [&] {
        return mark->palette().color(QPalette::WindowText);
    };

    // Before the first refresh, the board has nothing of the yard's to show.
    QCOMPARE(mark->text(), QStringLiteral("SEM ATUALIZAÇÃO"));
    QCOMPARE(colour(), QColor(Qt::red));
    const QRegularExpression live(QStringLiteral("^ATUALIZADO ÀS (\\d\\d:\\d\\d:\\d\\d)$"));
    const QRegularExpression stale(QStringLiteral("^SEM ATUALIZAÇÃO DESDE (\\d\\d:\\d\\d:\\d\\d)$"));
    QString lastTime;
    for (int k = 0; k < outcomes.size(); ++k) {
        const QString step = QStringLiteral("tick %1").arg(k + 1);
        if (!outcomes[k])
            fetch.failNextFetch(
                DatabaseError(DatabaseError::Kind::Connection, QStringLiteral("Lost connection"), 2013));
        const QTime before = QTime::currentTime();
        const BoardTick tick = runBoardTick(*m_form, 5000);
        const QTime after = QTime::currentTime();
        QVERIFY2(tick.ended && tick.succeeded == outcomes[k], qPrintable(step));
        if (outcomes[k]) {
            const auto match = live.match(mark->text());
            QVERIFY2(match.hasMatch(), qPrintable(step + QStringLiteral(": ") + mark->text()));
            // The local time of this refresh, to the second.
            const QTime at = QTime::fromString(match.captured(1), QStringLiteral("hh:mm:ss"));
            if (after >= before) // not across midnight
                QVERIFY2(at >= before.addMSecs(-before.msec()) && at <= after, qPrintable(step));
            QCOMPARE(colour(), text);
            QTRY_VERIFY(!m_form->errorBox());
            lastTime = match.captured(1);
        } else if (lastTime.isEmpty()) {
            QCOMPARE(mark->text(), QStringLiteral("SEM ATUALIZAÇÃO"));
            QCOMPARE(colour(), QColor(Qt::red));
            QVERIFY(m_form->errorBox());
        } else {
            // The time of the last refresh that succeeded, in red, while the box is open.
            const auto match = stale.match(mark->text());
            QVERIFY2(match.hasMatch(), qPrintable(step + QStringLiteral(": ") + mark->text()));
            QCOMPARE(match.captured(1), lastTime);
            QCOMPARE(colour(), QColor(Qt::red));
            QVERIFY(m_form->errorBox() && m_form->errorBox()->isVisible());
        }
        // Whatever it says fits its label whole.
        QVERIFY(mark->width() >= QFontMetrics(mark->font()).horizontalAdvance(mark->text()));
    }
    m_form->hide();
}

void TestWallMode::errorBoxGrowsWithTheBoard()
{
    m_fetch = std::make_unique<MemoryFetch>();
    MemoryFetch& fetch = *m_fetch;
    m_form = std::make_unique<OpenBoard>(fetch, TForm1::Mode::Wall);
    showAt(QSize(1920, 1080));
    fetch.failNextFetch(DatabaseError(DatabaseError::Kind::Connection, QStringLiteral("Lost connection"), 2013));
    QVERIFY(runBoardTick(*m_form, 5000).ended);
    QMessageBox* box = m_form->errorBox();
    QVERIFY(box);
    // The board's own kind of error first, then the server's text.
    QCOMPARE(box->text(), QStringLiteral("Connection error: Lost connection"));
    // Its text at least as large as the balloon's and as the plates', here and again after
    // the screen changed size.
    auto* balloon = m_form->findChild<BalloonHint*>(QStringLiteral("RzBalloonHints1"));
    QVERIFY(QFontInfo(box->font()).pixelSize() >= QFontInfo(balloon->font()).pixelSize());
    QVERIFY(QFontInfo(box->font()).pixelSize() >= BoardLayout::wall(QSize(1920, 1080)).captionPixels());
    QVERIFY(QFontInfo(box->font()).pixelSize() >= 19);
    m_form->resize(3840, 2160);
    QTRY_COMPARE(m_form->size(), QSize(3840, 2160));
    QVERIFY(QFontInfo(box->font()).pixelSize() >= 39);
    QVERIFY(QFontInfo(box->font()).pixelSize() >= QFontInfo(balloon->font()).pixelSize());
    QVERIFY(QFontInfo(box->font()).pixelSize() >= BoardLayout::wall(QSize(3840, 2160)).captionPixels());
    box->close();

    // As designed, the box is the system's own, and there is no mark.
    MemoryFetch designFetch;
    OpenBoard design(designFetch); // destroyed first
    QVERIFY(!design.findChild<QLabel*>(QStringLiteral("lblAtualizado")));
    designFetch.failNextFetch(DatabaseError(DatabaseError::Kind::Connection, QStringLiteral("Lost connection"), 2013));
    QVERIFY(runBoardTick(design, 5000).ended);
    QVERIFY(design.errorBox());
    QVERIFY(!design.errorBox()->testAttribute(Qt::WA_SetFont));
    // And it shows the error's message, as the application's default handler would.
    QCOMPARE(design.errorBox()->text(), QStringLiteral("Lost connection"));
    design.errorBox()->close();
    m_form->hide();
}

QTEST_MAIN(TestWallMode)
#include "tst_wallmode.moc"
