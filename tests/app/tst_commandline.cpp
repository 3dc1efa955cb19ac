#include "CommandLine.h"

#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
};

void TestCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("wall");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QString>("error");

    QTest::addRow("nothing: the board as designed") << QStringList{"Sartelo"} << false << false << "";
    QTest::addRow("--wall") << QStringList{"Sartelo", "--wall"} << true << false << "";
    QTest::addRow("--wall twice") << QStringList{"Sartelo", "--wall", "--wall"} << true << false << "";
    QTest::addRow("--help") << QStringList{"Sartelo", "--help"} << false << true << "";
    QTest::addRow("-h") << QStringList{"Sartelo", "-h"} << false << true << "";
    QTest::addRow("unknown option") << QStringList{"Sartelo", "--wal"} << false << false
                                    << "Sartelo: unknown option '--wal'";
    QTest::addRow("unknown option after --wall")
        << QStringList{"Sartelo", "--wall", "-x"} << true << false << "Sartelo: unknown option '-x'";
    QTest::addRow("an argument") << QStringList{"Sartelo", "wall"} << false << false
                                 << "Sartelo: unexpected argument 'wall'";
    QTest::addRow("--wall=yes is not --wall")
        << QStringList{"Sartelo", "--wall=yes"} << false << false << "Sartelo: unknown option '--wall=yes'";
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, wall);
    QFETCH(bool, help);
    QFETCH(QString, error);

    const CommandLine options = parseCommandLine(arguments);
    QCOMPARE(options.error, error);
    if (error.isEmpty()) {
        QCOMPARE(options.wall, wall);
        QCOMPARE(options.help, help);
    }
    QVERIFY(commandLineUsage().startsWith(QLatin1String("Usage: Sartelo [--wall]\n")));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
