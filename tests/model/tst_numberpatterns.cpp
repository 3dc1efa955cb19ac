/*
 * Checks the two number formats of the board with tables of inputs and expected texts. The amount
 * cases pass the locale in with the value, so the machine's own settings play no part, while a
 * count takes only an integer. The _data functions fill the tables, and the tests of the same name
 * compare one row at a time.
 */
#include "NumberPatterns.h"

#include <QTest>

class TestNumberPatterns : public QObject
{
    Q_OBJECT

private slots:
    void amount_data();
    void amount();
    void count_data();
    void count();
};

void TestNumberPatterns::amount_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale in(QLocale::English, QLocale::India);

    QTest::addRow("pt_BR thousands") << br << 1234.5 << "1.234,50";
    QTest::addRow("en_US thousands") << us << 1234.5 << "1,234.50";
    QTest::addRow("pt_BR zero") << br << 0.0 << "0,00";
    QTest::addRow("en_US zero") << us << 0.0 << "0.00";
    QTest::addRow("pt_BR under one") << br << 0.5 << "0,50";
    QTest::addRow("pt_BR no grouping below a thousand") << br << 999.99 << "999,99";
    QTest::addRow("pt_BR millions") << br << 1234567.891 << "1.234.567,89";
    QTest::addRow("pt_BR negative") << br << -1234.5 << "-1.234,50";
    // Rounding to two decimals comes before grouping: the value becomes 1000000.00 and needs a
    // second separator.
    QTest::addRow("pt_BR rounds up into a new group") << br << 999999.999 << "1.000.000,00";
    QTest::addRow("pt_BR huge") << br << 1e15 << "1.000.000.000.000.000,00";
    // The sign is judged after rounding: -0.004 becomes zero and must lose its minus.
    QTest::addRow("pt_BR tiny negative shows no minus") << br << -0.004 << "0,00";
    QTest::addRow("pt_BR negative zero shows no minus") << br << -0.0 << "0,00";
    // The Indian locale would itself group this as 12,34,567, so the row shows that only the
    // separators are taken from the locale.
    QTest::addRow("groups of three whatever the locale") << in << 1234567.0 << "1,234,567.00";
}

void TestNumberPatterns::amount()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberPatterns::amount(value, locale), expected);
}

// At least two digits are expected, and the minus sign is not one of them, so -3 gives "-03".
void TestNumberPatterns::count_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::addRow("one digit gets a zero") << 5 << "05";
    QTest::addRow("zero") << 0 << "00";
    QTest::addRow("three digits stay") << 105 << "105";
    QTest::addRow("negative one digit") << -3 << "-03";
    QTest::addRow("negative two digits") << -15 << "-15";
    QTest::addRow("no grouping") << 12345 << "12345";
}

void TestNumberPatterns::count()
{
    QFETCH(int, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberPatterns::count(value), expected);
}

QTEST_GUILESS_MAIN(TestNumberPatterns)
#include "tst_numberpatterns.moc"
