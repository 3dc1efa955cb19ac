#include "PointerMove.h"
#include "RestingPointer.h"
#include "TSlotButton.h"

#include <QGuiApplication>
#include <QTest>
#include <memory>

namespace {

const QColor restColor(0x20, 0x40, 0xC0);
const QColor hotColor(0x10, 0xA0, 0x30);
constexpr int restMilliseconds = 200;

QPixmap solidPicture(int side, const QColor& color)
{
    QPixmap pixmap(side, side);
    pixmap.fill(color);
    return pixmap;
}

} // namespace

// A pointer that rests goes, and the hover look of the slot under it with it; it comes
// back on a move. On the offscreen platform: the pointer is Qt's own there.
class TestRestingPointer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hiddenAfterRestingAndBackOnAMove();
    void noHoverWhileHidden();

private:
    // The colour at the centre of the slot's picture: the hover picture's while it is hot.
    QColor pictureColour() const;
    bool pointerHidden() const
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::BlankCursor;
    }

    std::unique_ptr<QWidget> m_window;
    TSlotButton* m_slot = nullptr;
    QPoint m_centre;
};

void TestRestingPointer::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(200, 100);
    m_slot = new TSlotButton(m_window.get());
    m_slot->setGeometry(10, 10, 64, 65);
    m_slot->setPicture(solidPicture(48, restColor));
    m_slot->setHotPicture(solidPicture(32, hotColor));
    m_centre = QPoint(m_slot->width() / 2, TSlotButton::PictureAreaTop + TSlotButton::PictureAreaHeight / 2);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(movePointer(m_window.get(), QPoint(150, 80)));
}

void TestRestingPointer::cleanup()
{
    m_window.reset();
    QVERIFY(!QGuiApplication::overrideCursor());
}

QColor TestRestingPointer::pictureColour() const
{
    return m_slot->grab().toImage().pixelColor(m_centre);
}

void TestRestingPointer::hiddenAfterRestingAndBackOnAMove()
{
    {
        RestingPointer pointer(nullptr, restMilliseconds);
        QVERIFY(movePointer(m_window.get(), m_slot->geometry().topLeft() + m_centre));
        QCOMPARE(pictureColour(), hotColor);
        QVERIFY(!pointerHidden());
        QTRY_VERIFY_WITH_TIMEOUT(pointerHidden(), 2000);
        QVERIFY(pointer.isHidden());
        QCOMPARE(pictureColour(), restColor);
        // A move on the same slot: the pointer and the slot's hover are back.
        QVERIFY(movePointer(m_window.get(), m_slot->geometry().topLeft() + m_centre + QPoint(2, 2)));
        QVERIFY(!pointerHidden());
        QCOMPARE(pictureColour(), hotColor);
        // And gone again after the next rest.
        QTRY_VERIFY_WITH_TIMEOUT(pointerHidden(), 2000);
        QCOMPARE(pictureColour(), restColor);
    }
    // Its end gives the pointer back.
    QVERIFY(!pointerHidden());
}

void TestRestingPointer::noHoverWhileHidden()
{
    RestingPointer pointer(nullptr, restMilliseconds);
    QVERIFY(movePointer(m_window.get(), m_slot->geometry().topLeft() + m_centre));
    QTRY_VERIFY_WITH_TIMEOUT(pointerHidden(), 2000);
    // A window that opens or closes under the hidden pointer tells the slot the pointer came
    // in: it stays at rest.
    QEnterEvent enter(m_centre, m_centre, m_slot->mapToGlobal(m_centre));
    QCoreApplication::sendEvent(m_slot, &enter);
    QCOMPARE(pictureColour(), restColor);
    QVERIFY(pointerHidden());
}

QTEST_MAIN(TestRestingPointer)
#include "tst_restingpointer.moc"
