/*
 * Runs fault-proxy.py as a child process and drives it by lines of text: the constructor reads the
 * port it announces and writes an option file leading there, and each later command is one line
 * out and one line back.
 */
#include "FaultProxy.h"

#include "ProcessLines.h"
#include "TestDatabase.h"
#include "TimeScale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

FaultProxy::FaultProxy()
    : FaultProxy(QStringList{TestDatabase::port()})
{}

FaultProxy::FaultProxy(const QStringList& upstreamPorts)
{
    // Only standard error is passed through; standard output stays ours, since readLine() takes
    // the proxy's answers from it.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"),
                    QStringList{QStringLiteral(SARTELO_TOOLS_DIR "/fault-proxy.py")} + upstreamPorts);
    if (!m_process.waitForStarted(scaledMs(10000)))
        return;
    const QString first = readLine(10000);
    // Returning early leaves m_port at 0, which isRunning() reports as not running.
    if (!first.startsWith(QLatin1String("PORT ")))
        return;
    // Skips the five characters of "PORT ", so "PORT 40123" gives 40123.
    m_port = quint16(first.mid(5).toUInt());

    QFile options(QDir(m_home.path()).filePath(QStringLiteral("my.cnf")));
    if (options.open(QIODevice::WriteOnly)) {
        // Narrowed to the owner before the password is written.
        options.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        options.write(
            QStringLiteral("[client]\nport=%1\npassword=%2\n").arg(m_port).arg(TestDatabase::password()).toUtf8());
    }
}

FaultProxy::~FaultProxy()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // it ends when its commands end
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString FaultProxy::readLine(int timeoutMs)
{
    return QString::fromUtf8(readWholeLine(m_process, timeoutMs));
}

bool FaultProxy::command(const QString& line)
{
    if (!isRunning())
        return false;
    m_process.write(line.toUtf8() + '\n');
    // The answer must echo the trimmed command: "stall 3" expects "OK stall 3".
    return readLine(5000) == QStringLiteral("OK ") + line.trimmed();
}

ConnectionSettings FaultProxy::boardSettings() const
{
    ConnectionSettings settings;
    // The file lies in m_home, which is removed with this object, so the settings serve only while
    // the proxy lives.
    settings.optionFile = QDir(m_home.path()).filePath(QStringLiteral("my.cnf"));
    return settings;
}
