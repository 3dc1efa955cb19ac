// A start that fails names what it tried, in its box and on standard error; a password file
// that other accounts may read is told of once, and the board still runs. The password is
// in none of it.

#include "StartupWatch.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

namespace {

// Standard error, from construction until lines(), into a file: the program's own.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture(const QString& path)
        : m_path(path)
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        m_file = std::fopen(QFile::encodeName(path).constData(), "w");
        if (m_file)
            dup2(fileno(m_file), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }

    // The board's own lines: those that open with a local date and time (Qt's messages do not).
    QStringList lines()
    {
        restore();
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"));
        QStringList ours;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (stamp.match(line).hasMatch())
                ours << line;
        }
        return ours;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
    }

    QString m_path;
    int m_saved = -1;
    FILE* m_file = nullptr;
};

} // namespace

class TestStartupFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedStart_data();
    void failedStart();
    void readablePasswordFile();
    void unreadFileAtStart();
    void longFileList();

private:
    QString writeFile(const QString& name, const QString& text, QFile::Permissions permissions);

    QTemporaryDir m_dir;
};

void TestStartupFailures::initTestCase()
{
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    QVERIFY(m_dir.isValid());
}

QString TestStartupFailures::writeFile(const QString& name, const QString& text, QFile::Permissions permissions)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(text.toUtf8());
    file.close();
    file.setPermissions(permissions);
    return path;
}

void TestStartupFailures::failedStart_data()
{
    // Each option file holds a password (but the first, which is not there); `error` is the
    // start of the box's first line, `tried` the box's lines after the blank one, with
    // FILE for the option file's path.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("tried");

    const QString password = QStringLiteral("Pw-") + QString::number(qint64(getpid())) + QStringLiteral("-x");
    QTest::addRow("no option file") << "missing.cnf" << QString() << "Connection error: Can't connect to server"
                                    << "Server 127.0.0.1, port 3306, user root, database tolmara.\n"
                                       "No option file was read; looked for FILE.";
    QTest::addRow("wrong port")
        << "port.cnf" << QStringLiteral("[client]\nport=1\npassword=%1\n[sartelo]\nuser=sartelo_board\n").arg(password)
        << "Connection error: Can't connect to server on '127.0.0.1'"
        << "Server 127.0.0.1, port 1, user sartelo_board, database tolmara.\n"
           "Option files read, groups [sartelo], [client]: FILE.";
    QTest::addRow("wrong password") << "password.cnf"
                                    << QStringLiteral(
                                           "[client]\nport=%1\nuser=root\npassword=%2\n[sartelo]\ndatabase=oficina\n")
                                           .arg(TestDatabase::port(), password)
                                    << "Connection error: Access denied for user 'root'@"
                                    << QStringLiteral("Server 127.0.0.1, port %1, user root, database oficina.\n"
                                                      "Option files read, groups [sartelo], [client]: FILE.")
                                           .arg(TestDatabase::port());
    QTest::addRow("group header left open")
        << "open.cnf" << QStringLiteral("[client]\nport=1\n[sartelo\npassword=%1\n").arg(password)
        << "Connection error: Can't connect to server on '127.0.0.1'"
        << "Server 127.0.0.1, port 1, user root, database tolmara.\n"
           "Option files read, groups [sartelo], [client]: FILE (read up to line 3).\n"
           "FILE: the client library stopped at line 3, a group header without its \"]\": end it with \"]\" and "
           "save the file.";
    // Saved by Notepad as "UTF-8" (before Windows 10's 1903): the library reads nothing of it
    // and connects to its own defaults; the server on port 3306, if any, may refuse them.
    QTest::addRow("byte-order mark")
        << "bom.cnf" << QStringLiteral("\uFEFF[client]\nport=1\npassword=%1\n").arg(password)
        << "Connection error: Can't connect to server on '127.0.0.1'"
        << "Server 127.0.0.1, port 3306, user root, database tolmara.\n"
           "Option files read, groups [sartelo], [client]: FILE (read up to line 1).\n"
           "FILE begins with a byte-order mark, and the client library read none of it: save it as UTF-8 without "
           "BOM, or as ANSI.";
    QTest::addRow("option before any group")
        << "nogroup.cnf" << QStringLiteral("port=2\n[client]\nport=1\npassword=%1\n").arg(password)
        << "Connection error: Can't connect to server on '127.0.0.1'"
        << "Server 127.0.0.1, port 3306, user root, database tolmara.\n"
           "Option files read, groups [sartelo], [client]: FILE (read up to line 1).\n"
           "FILE: the client library stopped at line 1, an option before any group: put a group such as [sartelo] "
           "above it and save the file.";
    QTest::addRow("a connection string")
        << "connection.cnf"
        << QStringLiteral("[sartelo]\nconnection=port=1;user=sartelo_board;db=oficina\npasswd=%1\n").arg(password)
        << "Connection error: Can't connect to server on '127.0.0.1'"
        << "Server 127.0.0.1, port 1, user sartelo_board, database oficina.\n"
           "Option files read, groups [sartelo], [client]: FILE.";
    QTest::addRow("empty host, user and database")
        << "empty.cnf" << QStringLiteral("[client]\nhost=\nuser=\ndatabase=\nport=1\npassword=%1\n").arg(password)
        << "Connection error: Can't connect to server on 'localhost'"
        << "Server localhost, port 1, user '', database (none).\n"
           "Option files read, groups [sartelo], [client]: FILE.";
    QTest::addRow("a host list")
        << "list.cnf" << QStringLiteral("[client]\nhost=127.0.0.1:1,127.0.0.1\nport=2\npassword=%1\n").arg(password)
        << "Connection error: Can't connect to server on '127.0.0.1'"
        << "Servers 127.0.0.1:1, 127.0.0.1:2, in this order; user root, database tolmara.\n"
           "Option files read, groups [sartelo], [client]: FILE.";
    QTest::addRow("an include loop") << "loop.cnf"
                                     << QStringLiteral("[client]\nport=1\npassword=%1\n!include FILE\n").arg(password)
                                     << "Connection error: Can't connect to server on '127.0.0.1'"
                                     << "Server 127.0.0.1, port 1, user root, database tolmara.\n"
                                        "Option files read, groups [sartelo], [client]: FILE.";
}

void TestStartupFailures::failedStart()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(QString, tried);
    QString path = m_dir.filePath(name);
    if (!text.isEmpty())
        path =
            writeFile(name, QString(text).replace(QLatin1String("FILE"), path), QFile::ReadOwner | QFile::WriteOwner);
    const QString password = QRegularExpression(QStringLiteral("password=(\\S+)")).match(text).captured(1);
    ConnectionSettings settings;
    settings.optionFile = path;

    StandardErrorCapture capture(m_dir.filePath(QStringLiteral("stderr.txt")));
    const StartupBoxes boxes = runBoardCollectingBoxes(settings, 10000);
    const QStringList lines = capture.lines();

    QCOMPARE(boxes.exitCode, 1);
    QCOMPARE(boxes.texts.size(), 1);
    const QString box = boxes.texts.first();
    const qsizetype blank = box.indexOf(QLatin1String("\n\n"));
    QVERIFY2(blank > 0 && box.startsWith(error), qPrintable(box));
    QCOMPARE(box.mid(blank + 2), QString(tried).replace(QLatin1String("FILE"), path));

    // One line on standard error: the time, then the box's text with its lines joined.
    QCOMPARE(lines.size(), 1);
    const QString joined =
        box.left(blank) + QStringLiteral(" — ") + box.mid(blank + 2).replace(QLatin1Char('\n'), QStringLiteral(" — "));
    const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\S* (.*)$"));
    const QRegularExpressionMatch match = line.match(lines.first());
    QVERIFY2(match.hasMatch(), qPrintable(lines.first()));
    QCOMPARE(match.captured(1), joined);
    if (!password.isEmpty()) {
        QVERIFY(!box.contains(password));
        QVERIFY(!lines.first().contains(password));
    }
}

void TestStartupFailures::readablePasswordFile()
{
    // The test server's own password, in a file that everyone may read: the board starts and
    // runs, and standard error has one line that names the file and the cure.
    const QString path = writeFile(QStringLiteral("readable.cnf"),
                                   QStringLiteral("[client]\nport=%1\nuser=root\npassword=%2\n")
                                       .arg(TestDatabase::port(), TestDatabase::password()),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    TestDatabase db;
    db.createOrderDatabase();
    ConnectionSettings settings;
    settings.optionFile = path;

    StandardErrorCapture capture(m_dir.filePath(QStringLiteral("stderr.txt")));
    const StartupBoxes boxes = runBoardCollectingBoxes(settings, 7000);
    const QStringList lines = capture.lines();

    QCOMPARE(boxes.exitCode, 0);
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith(QStringLiteral(" The option file %1 holds the board's password and other "
                                                   "accounts may read it: chmod 600 %1")
                                        .arg(path)),
             qPrintable(lines.first()));
    QVERIFY(!lines.first().contains(TestDatabase::password()));
}

void TestStartupFailures::unreadFileAtStart()
{
    // The standard files: the test server's (MARIADB_HOME) gives what the board needs, and a
    // ~/.my.cnf saved with a byte-order mark is read not at all. The board starts and runs,
    // and standard error names that file, why and how to save it.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    const QString path = home + QStringLiteral("/.my.cnf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF[sartelo]\ndatabase=not-there\n");
    file.close();
    TestDatabase db;
    db.createOrderDatabase();
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));

    StandardErrorCapture capture(m_dir.filePath(QStringLiteral("stderr.txt")));
    const StartupBoxes boxes = runBoardCollectingBoxes(ConnectionSettings(), 7000);
    const QStringList lines = capture.lines();
    qputenv("HOME", savedHome);

    QCOMPARE(boxes.exitCode, 0);
    QCOMPARE(boxes.texts, QStringList());
    const QStringList named = lines.filter(path);
    QCOMPARE(named.size(), 1);
    QVERIFY2(named.first().endsWith(QLatin1Char(' ') + path +
                                    QStringLiteral(" begins with a byte-order mark, and the client library read none "
                                                   "of it: save it as UTF-8 without BOM, or as ANSI.")),
             qPrintable(named.first()));
}

void TestStartupFailures::longFileList()
{
    // Forty files with long names, each including the next and the last the first: the box
    // names the first few and the count, and stays inside its screen with its button;
    // standard error names them all, each once.
    // Names so long that even eight of them would make the box taller than the screen.
    const QString part = QString(200, QLatin1Char('x'));
    const QString folder = m_dir.filePath(QStringLiteral("chain-%1/%1/%1/%1").arg(part));
    QVERIFY(QDir().mkpath(folder));
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << folder + QStringLiteral("/file-%1.cnf").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 40; ++i) {
        QFile file(paths[i]);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[client]\nport=1\n!include %1\n").arg(paths[(i + 1) % 40]).toLocal8Bit());
    }
    ConnectionSettings settings;
    settings.optionFile = paths[0];

    QString text;
    QRect box;
    QRect screen;
    const auto onBox = [&](QMessageBox* shown) {
        text = shown->text();
        box = shown->frameGeometry();
        screen = shown->screen()->availableGeometry();
    };
    StandardErrorCapture capture(m_dir.filePath(QStringLiteral("stderr.txt")));
    QCOMPARE(runBoardWatchingBoxes(settings, onBox, 10000), 1);
    const QStringList lines = capture.lines();

    // Top to bottom inside the screen (across, a long name may make Qt's box a frame wider).
    QVERIFY2(box.top() >= screen.top() && box.bottom() <= screen.bottom(),
             qPrintable(QStringLiteral("box %1 high at %2 on a screen %3 high")
                            .arg(box.height())
                            .arg(box.top())
                            .arg(screen.height())));
    QVERIFY2(text.endsWith(QStringLiteral(", … (40 in all).")), qPrintable(text));
    QVERIFY(text.contains(paths[0] + QStringLiteral(", ")));
    QVERIFY(!text.contains(paths[39]));
    QCOMPARE(lines.size(), 1);
    for (const QString& path : paths)
        QCOMPARE(lines.first().count(path + QLatin1Char(',')) + lines.first().count(path + QLatin1Char('.')), 1);
}

QTEST_MAIN(TestStartupFailures)
#include "tst_startupfailures.moc"
