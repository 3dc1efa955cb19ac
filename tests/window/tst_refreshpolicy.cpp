#include "BoardStatement.h"
#include "BoardTick.h"
#include "BoardWatch.h"
#include "DatabaseError.h"
#include "MemoryFetch.h"
#include "OpenBoard.h"
#include "TForm1.h"
#include "TSlotButton.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

// The refresh policy of the window, on orders in memory: every tick in milliseconds.
// Each tick sends the statement; one error box at a time, closed by the next refresh that
// succeeds, the board kept as it was meanwhile; Timer1 off while a tick runs and on again
// after every tick; a tick never starts while another runs; no tick's result is held to
// the next.
class TestRefreshPolicy : public QObject
{
    Q_OBJECT

private slots:
    void ticks_data();
    void ticks();
};

void TestRefreshPolicy::ticks_data()
{
    // How each tick's open ends: true for a result, false for a lost server.
    QTest::addColumn<QList<bool>>("outcomes");
    QTest::addRow("success, error, error again, success") << QList<bool>{true, false, false, true};
    QTest::addRow("error first, then success") << QList<bool>{false, true};
    QTest::addRow("errors only") << QList<bool>{false, false, false};
    QTest::addRow("successes only") << QList<bool>{true, true};
}

void TestRefreshPolicy::ticks()
{
    QFETCH(QList<bool>, outcomes);

    MemoryFetch fetch({orderRow(7001, QStringLiteral("A"), QStringLiteral("BRA2E19"))});
    OpenBoard form(fetch);
    form.show();
    QPointer<QMessageBox> firstBox;
    bool shownBefore = false;
    for (int k = 0; k < outcomes.size(); ++k) {
        const bool ok = outcomes[k];
        if (!ok) {
            fetch.failNextFetch(
                DatabaseError(DatabaseError::Kind::Connection, QStringLiteral("Lost connection to server"), 2013));
        }
        const int opensBefore = fetch.fetches();
        bool overlapped = false;
        // A second tick asked for while this one runs must not start.
        QTimer::singleShot(0, &form, [&] {
            if (fetch.isBusy()) {
                QVERIFY(!form.timer1()->isActive());
                form.Timer1Timer();
                overlapped = true;
            }
        });
        const BoardTick tick = runBoardTick(form, 5000);
        QVERIFY2(tick.ended, qPrintable(QStringLiteral("tick %1").arg(k + 1)));
        QCOMPARE(tick.refreshes, 1);
        QCOMPARE(tick.succeeded, ok);
        QVERIFY(tick.timerOffMeanwhile);
        QVERIFY(form.timer1()->isActive());
        QCOMPARE(fetch.fetches(), opensBefore + 1);
        QCOMPARE(fetch.text(), boardStatementLines);
        QVERIFY2(overlapped, "no second tick was asked for while the first ran");
        QVERIFY2(fetch.cursor().recordCount() == 0, "the result is held after the tick");

        if (ok) {
            // Closed by the success itself, and gone once the loop has deleted it.
            QCOMPARE(LoopWatch::openBoxes(), 0);
            QTRY_VERIFY(!form.errorBox());
            QCOMPARE(form.slotButton(0)->text(), QStringLiteral("BRA2E19"));
            shownBefore = true;
        } else {
            QVERIFY(form.errorBox());
            QCOMPARE(LoopWatch::openBoxes(), 1);
            // An error after an error keeps the box that is open.
            if (k > 0 && !outcomes[k - 1])
                QCOMPARE(form.errorBox(), firstBox.data());
            firstBox = form.errorBox();
            // The board keeps what it showed.
            QCOMPARE(form.slotButton(0)->text(), shownBefore ? QStringLiteral("BRA2E19") : QStringLiteral("015"));
        }
    }
}

QTEST_MAIN(TestRefreshPolicy)
#include "tst_refreshpolicy.moc"
