/*
 * Checks the fixed layout of the board, 8 rows of 15 slots, by comparing SlotTable with the
 * designNumbers table and by converting slot indexes to places and back.
 */
#include "SlotNumbers.h"
#include "SlotTable.h"

#include <QSet>
#include <QTest>

class TestSlotTable : public QObject
{
    Q_OBJECT

private slots:
    void designNumbersInSlotOrder_data();
    void designNumbersInSlotOrder();
    void everyNumberOnce();
    void placesRoundTrip();
};

void TestSlotTable::designNumbersInSlotOrder_data()
{
    QTest::addColumn<int>("row");
    for (int row = 1; row <= 8; ++row)
        QTest::addRow("row %d", row) << row;
}

void TestSlotTable::designNumbersInSlotOrder()
{
    QFETCH(int, row);
    // Rows count from 1 and slot indexes from 0, so row 2 covers indexes 15 to 29.
    for (int i = (row - 1) * 15; i < row * 15; ++i) {
        QCOMPARE(SlotTable::row(i), row);
        QCOMPARE(SlotTable::designNumber(i), designNumbers[std::size_t(i)]);
    }
}

void TestSlotTable::everyNumberOnce()
{
    QSet<int> seen;
    for (int i = 0; i < SlotTable::SlotCount; ++i)
        seen.insert(SlotTable::designNumber(i));
    // With 120 different numbers, a smallest of 1 and a largest of 120, none can be missing or
    // repeated.
    QCOMPARE(seen.size(), 120);
    QCOMPARE(*std::min_element(seen.begin(), seen.end()), 1);
    QCOMPARE(*std::max_element(seen.begin(), seen.end()), 120);
}

void TestSlotTable::placesRoundTrip()
{
    for (int i = 0; i < SlotTable::SlotCount; ++i) {
        const int row = SlotTable::row(i);
        const int column = SlotTable::column(i);
        QVERIFY(column >= 1 && column <= 15);
        // slotIndexAt() must undo row() and column() for every index.
        QCOMPARE(SlotTable::slotIndexAt(row, column), i);
    }
}

QTEST_GUILESS_MAIN(TestSlotTable)
#include "tst_slottable.moc"
