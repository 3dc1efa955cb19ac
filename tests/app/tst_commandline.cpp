/*
 * Checks what parseCommandLine() makes of whole argument lists, program name first, and a few
 * fixed pieces of the usage text. Two tables feed two tests, which Qt Test runs once for each row.
 * Both tests compare the error text first and look at the parsed options only where no error is
 * expected.
 */
#include "CommandLine.h"

#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds a table by its name, the test's own plus "_data", so the two must be renamed
    // together.
    void parses_data();
    void parses();
    void overdue_data();
    void overdue();
};

void TestCommandLine::parses_data()
{
    // QFETCH looks these columns up by name and type, and each row streams its values in this
    // order: a new column needs a value in every row.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("wall");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("version");
    QTest::addColumn<QString>("display");

    QTest::addRow("nothing: the board as designed") << QStringList{"Sartelo"} << false << false << "" << false << "";
    QTest::addRow("--wall") << QStringList{"Sartelo", "--wall"} << true << false << "" << false << "";
    QTest::addRow("--wall twice") << QStringList{"Sartelo", "--wall", "--wall"} << true << false << "" << false << "";
    QTest::addRow("--help") << QStringList{"Sartelo", "--help"} << false << true << "" << false << "";
    QTest::addRow("-h") << QStringList{"Sartelo", "-h"} << false << true << "" << false << "";
    QTest::addRow("unknown option") << QStringList{"Sartelo", "--wal"} << false << false
                                    << "Sartelo: unknown option '--wal'" << false << "";
    // The true for wall is not compared, since this row expects an error.
    QTest::addRow("unknown option after --wall")
        << QStringList{"Sartelo", "--wall", "-x"} << true << false << "Sartelo: unknown option '-x'" << false << "";
    QTest::addRow("an argument") << QStringList{"Sartelo", "wall"} << false << false
                                 << "Sartelo: unexpected argument 'wall'" << false << "";
    // The message quotes the whole argument, "=yes" included.
    QTest::addRow("--wall=yes is not --wall") << QStringList{"Sartelo", "--wall=yes"} << false << false
                                              << "Sartelo: unknown option '--wall=yes'" << false << "";
    QTest::addRow("--version") << QStringList{"Sartelo", "--version"} << false << false << "" << true << "";
    // "xcb" and ":7" are taken as values, not reported as unexpected arguments; ":7" comes back in
    // display, and --wall is still seen after them.
    QTest::addRow("Qt's options are Qt's")
        << QStringList{"Sartelo", "-platform", "xcb", "--display", ":7", "-reverse", "--wall"} << true << false << ""
        << false << ":7";
    // The option is last, so nothing is left to be its value; the message keeps the single dash as
    // typed.
    QTest::addRow("Qt's option without its value") << QStringList{"Sartelo", "--wall", "-display"} << true << false
                                                   << "Sartelo: option '-display' needs a value" << false << "";
    QTest::addRow("-version is not --version")
        << QStringList{"Sartelo", "-version"} << false << false << "Sartelo: unknown option '-version'" << false << "";
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, wall);
    QFETCH(bool, help);
    QFETCH(QString, error);
    QFETCH(bool, version);
    QFETCH(QString, display);

    const CommandLine options = parseCommandLine(arguments);
    // Compared on every row, so a row with an empty error also fails if the parser reports one.
    QCOMPARE(options.errorText(), error);
    if (error.isEmpty()) {
        QCOMPARE(options.wall, wall);
        QCOMPARE(options.help, help);
        QCOMPARE(options.version, version);
        QCOMPARE(options.display, display);
    }
    // The line break right after "[--wall]" is part of the match: another option added to that
    // first line fails this.
    QVERIFY(commandLineUsage().startsWith(QLatin1String("Usage: Sartelo [--wall]\n")));
}

void TestCommandLine::overdue_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<bool>("wall");
    QTest::addColumn<QString>("error");

    QTest::addRow("off by default") << QStringList{"Sartelo"} << false << false << "";
    QTest::addRow("--overdue") << QStringList{"Sartelo", "--overdue"} << true << false << "";
    // This row and the next give the two options in both orders and expect the same result.
    QTest::addRow("with --wall, either first") << QStringList{"Sartelo", "--overdue", "--wall"} << true << true << "";
    QTest::addRow("--wall then --overdue") << QStringList{"Sartelo", "--wall", "--overdue"} << true << true << "";
    QTest::addRow("--overdue=yes is not --overdue")
        << QStringList{"Sartelo", "--overdue=yes"} << false << false << "Sartelo: unknown option '--overdue=yes'";
    QTest::addRow("-overdue is not --overdue")
        << QStringList{"Sartelo", "-overdue"} << false << false << "Sartelo: unknown option '-overdue'";
}

void TestCommandLine::overdue()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, overdue);
    QFETCH(bool, wall);
    QFETCH(QString, error);

    const CommandLine options = parseCommandLine(arguments);
    QCOMPARE(options.errorText(), error);
    if (error.isEmpty()) {
        QCOMPARE(options.overdue, overdue);
        QCOMPARE(options.wall, wall);
    }
    // The line break and the spaces on both sides tie the match to an indented entry of its own,
    // so a mention within a sentence does not count.
    QVERIFY(commandLineUsage().contains(QLatin1String("\n  --overdue  ")));
}

// Guiless: a QCoreApplication is enough, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
