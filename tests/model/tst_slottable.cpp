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
    QTest::addColumn<QList<int>>("numbers");

    QTest::addRow("row 1 fills from the right") << 1 << QList<int>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    QTest::addRow("row 2 fills from the right")
        << 2 << QList<int>{30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16};
    QTest::addRow("row 7 fills from the right")
        << 7 << QList<int>{105, 104, 103, 102, 101, 100, 99, 98, 97, 96, 95, 94, 93, 92, 91};
    QTest::addRow("row 8: column 15, then 10 to 1, then 14 to 11")
        << 8 << QList<int>{120, 115, 114, 113, 112, 111, 110, 109, 108, 107, 106, 119, 118, 117, 116};
}

void TestSlotTable::designNumbersInSlotOrder()
{
    QFETCH(int, row);
    QFETCH(QList<int>, numbers);
    QList<int> actual;
    for (int i = (row - 1) * 15; i < row * 15; ++i) {
        QCOMPARE(SlotTable::row(i), row);
        actual << SlotTable::designNumber(i);
    }
    QCOMPARE(actual, numbers);
}

void TestSlotTable::everyNumberOnce()
{
    QSet<int> seen;
    for (int i = 0; i < SlotTable::SlotCount; ++i)
        seen.insert(SlotTable::designNumber(i));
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
        QCOMPARE(SlotTable::slotIndexAt(row, column), i);
        QCOMPARE(SlotTable::designNumber(i), 15 * (row - 1) + column);
    }
}

QTEST_GUILESS_MAIN(TestSlotTable)
#include "tst_slottable.moc"
