// A desktop's screen saver service, played on a test's private session bus: it grants
// Inhibit with a cookie of its own and takes UnInhibit, and prints each call on a line of
// its own ("inhibit COOKIE APPLICATION", "uninhibit COOKIE"), "ready" once it owns its name.
//
//   DBUS_SESSION_BUS_ADDRESS=ADDRESS fake-screensaver
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QString>
#include <unistd.h>

namespace {

// Each line in one write, so that a reader never sees half of one.
void say(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    const ssize_t written = ::write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size()));
    (void)written;
}

} // namespace

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        Q_UNUSED(reason);
        const uint cookie = m_next++;
        say(QStringLiteral("inhibit %1 %2").arg(cookie).arg(application));
        return cookie;
    }

    void UnInhibit(uint cookie) { say(QStringLiteral("uninhibit %1").arg(cookie)); }

private:
    uint m_next = 4711;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeScreenSaver saver;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        say(QStringLiteral("failed: %1").arg(bus.lastError().message()));
        return 1;
    }
    say(QStringLiteral("ready"));
    return application.exec();
}

#include "fake-screensaver.moc"
