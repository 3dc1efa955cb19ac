#include "BuildProgram.h"
#include "ProcessLines.h"
#include "ScreenAwake.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <signal.h>
#include <sys/prctl.h>

// The request to a desktop's screen saver service: made while the board holds the screen
// awake and withdrawn when it lets go, on a private session bus of the test's own with a
// stand-in for the service. The bus and the service end with the test, pass or fail.
class TestScreenAwake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void nothingHeldWithoutAService();
    void heldWhileAwakeAndWithdrawnAfter();

private:
    static void stop(QProcess& process);

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QProcess m_service;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_bus;
};

static QString readLine(QProcess& process, int timeoutMs)
{
    return QString::fromUtf8(readWholeLine(process, timeoutMs));
}

// The bus and the service end with this process even where it is killed (a time-out).
static void endWithTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void TestScreenAwake::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void TestScreenAwake::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_folder.isValid());
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTest(m_daemon);
    m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                            QStringLiteral("--nosyslog"), QStringLiteral("--print-address=1"),
                            QStringLiteral("--address=unix:dir=%1").arg(m_folder.path())});
    QVERIFY2(m_daemon.waitForStarted(5000), qPrintable(m_daemon.errorString()));
    m_address = readLine(m_daemon, 10000);
    QVERIFY2(m_address.startsWith(QLatin1String("unix:")), qPrintable(m_address));
    m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("private")));
    QVERIFY2(m_bus->isConnected(), qPrintable(m_bus->lastError().message()));
}

void TestScreenAwake::cleanupTestCase()
{
    if (m_bus) {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("private"));
    }
    stop(m_service);
    stop(m_daemon);
}

void TestScreenAwake::nothingHeldWithoutAService()
{
    // Nobody owns the service's name: the request fails, and nothing waits on it.
    QElapsedTimer lived;
    lived.start();
    {
        ScreenAwake awake(*m_bus);
        QTest::qWait(300);
        QVERIFY(!awake.isInhibitedOnBus());
    }
    QVERIFY2(lived.elapsed() < 2000, qPrintable(QString::number(lived.elapsed())));
}

void TestScreenAwake::heldWhileAwakeAndWithdrawnAfter()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_service.setProcessEnvironment(environment);
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTest(m_service);
    startBuildProgram(m_service, QStringLiteral(SARTELO_FAKE_SCREENSAVER), {});
    QVERIFY2(m_service.waitForStarted(5000), qPrintable(m_service.errorString()));
    QCOMPARE(readLine(m_service, 10000), QStringLiteral("ready"));

    QString cookie;
    {
        ScreenAwake awake(*m_bus);
        QTRY_VERIFY_WITH_TIMEOUT(awake.isInhibitedOnBus(), 5000);
        const QStringList inhibit = readLine(m_service, 5000).split(QLatin1Char(' '));
        QCOMPARE(inhibit.size(), 3);
        QCOMPARE(inhibit.at(0), QStringLiteral("inhibit"));
        QCOMPARE(inhibit.at(2), QCoreApplication::applicationName());
        cookie = inhibit.at(1);
        // Asked once, and not withdrawn while it lives.
        QCOMPARE(readLine(m_service, 300), QString());
    }
    // Withdrawn with the cookie the service gave.
    QCOMPARE(readLine(m_service, 5000), QStringLiteral("uninhibit %1").arg(cookie));
}

QTEST_GUILESS_MAIN(TestScreenAwake)
#include "tst_screenawake.moc"
