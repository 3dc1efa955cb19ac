#include "BalloonHint.h"
#include "BoardTick.h"
#include "MemoryCursor.h"
#include "MemoryFetch.h"
#include "OpenBoard.h"
#include "PointerMove.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

// On a real X server: the pointer resting on a painted slot opens its balloon whether or not
// the board has the keyboard focus, as a wall board that nobody clicks never has it.
class TestUnfocusedHover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void balloonWithoutFocus_data();
    void balloonWithoutFocus();
};

void TestUnfocusedHover::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ensureTahoma();
}

void TestUnfocusedHover::balloonWithoutFocus_data()
{
    QTest::addColumn<TForm1::Mode>("mode");
    QTest::addColumn<bool>("otherKeepsFocus");
    QTest::addRow("as designed, another window has the focus") << TForm1::Mode::Design << true;
    QTest::addRow("as designed, no window has the focus") << TForm1::Mode::Design << false;
    QTest::addRow("wall, another window has the focus") << TForm1::Mode::Wall << true;
    QTest::addRow("wall, no window has the focus") << TForm1::Mode::Wall << false;
}

void TestUnfocusedHover::balloonWithoutFocus()
{
    QFETCH(TForm1::Mode, mode);
    QFETCH(bool, otherKeepsFocus);

    MemoryFetch fetch({orderRow(7001, QStringLiteral("A"), QStringLiteral("BRA2E19"))});
    OpenBoard form(fetch, mode);
    const QRect screen = form.screen()->geometry();
    form.setGeometry(mode == TForm1::Mode::Wall ? screen : QRect(QPoint(), TForm1::DesignClientSize));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const BoardTick tick = runBoardTick(form, 10000);
    QVERIFY(tick.ended && tick.succeeded);
    TSlotButton* slot = form.slotButton(0);
    QVERIFY(slot->showHint() && !slot->hint().isEmpty());

    // Another window takes the focus, in the screen's corner away from the slot; without a
    // window manager, the focus goes back to no window of the program when it closes.
    QWidget other;
    const QPoint slotAt = slot->mapToGlobal(slot->rect().center());
    const QSize otherSize(120, 40);
    other.setGeometry(QRect(QPoint(slotAt.x() < screen.center().x() ? screen.right() - otherSize.width() : 0,
                                   slotAt.y() < screen.center().y() ? screen.bottom() - otherSize.height() : 0),
                            otherSize));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    if (!otherKeepsFocus) {
        other.close();
        QTRY_COMPARE(QGuiApplication::focusWindow(), nullptr);
    }
    QVERIFY(!form.isActiveWindow());

    BalloonHint* balloon = BalloonHint::current();
    QVERIFY(balloon && !balloon->isVisible());
    // The pointer comes to the slot from elsewhere on the board, and rests there.
    QVERIFY(movePointer(&form, form.mapFromGlobal(slotAt) + QPoint(0, slot->height())));
    QVERIFY(movePointer(slot, slot->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(balloon->isVisible(), 5000);
    QCOMPARE(balloon->target(), slot);
    QCOMPARE(balloon->text(), slot->hint());
    QVERIFY(!form.isActiveWindow());
    balloon->hideBalloon();
}

QTEST_MAIN(TestUnfocusedHover)
#include "tst_unfocusedhover.moc"
