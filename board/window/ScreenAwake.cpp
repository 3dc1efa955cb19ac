#include "ScreenAwake.h"

#include <QCoreApplication>
#include <QGuiApplication>

#ifdef SARTELO_HAVE_WAYLAND
#include "IdleInhibitor.h"
#endif

#ifdef SARTELO_HAVE_DBUS
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <optional>

// The request to the bus's screen saver service: sent at once, answered later with a
// cookie that withdraws it.
class ScreenAwake::BusRequest
{
public:
    explicit BusRequest(const QDBusConnection& bus)
        : m_bus(bus)
    {
        QDBusMessage inhibit = method(QStringLiteral("Inhibit"));
        inhibit << QCoreApplication::applicationName() << QStringLiteral("Yard board on a wall screen");
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(inhibit, answerMilliseconds), &m_guard);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_guard, [this](QDBusPendingCallWatcher* call) {
            const QDBusPendingReply<uint> reply = *call;
            if (reply.isValid())
                m_cookie = reply.value();
            call->deleteLater();
        });
    }

    ~BusRequest()
    {
        if (!m_cookie)
            return;
        QDBusMessage uninhibit = method(QStringLiteral("UnInhibit"));
        uninhibit << *m_cookie;
        // Waited for, briefly, so that it has left before the program's bus connection
        // closes; a service that does not answer costs the ending half a second at most.
        m_bus.call(uninhibit, QDBus::Block, answerMilliseconds);
    }

    bool granted() const { return m_cookie.has_value(); }

private:
    static constexpr int answerMilliseconds = 500;

    static QDBusMessage method(const QString& name)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                              QStringLiteral("org.freedesktop.ScreenSaver"), name);
        // No screen saver is started for the sake of holding it off.
        message.setAutoStartService(false);
        return message;
    }

    QDBusConnection m_bus;
    QObject m_guard;
    std::optional<uint> m_cookie;
};

namespace {

// A bus the session names: never one that the bus library would start for us.
bool sessionHasBus()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return !address.startsWith("disabled:");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

ScreenAwake::ScreenAwake()
{
    holdSystemSaver();
    if (sessionHasBus()) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            m_bus = std::make_unique<BusRequest>(bus);
    }
}

ScreenAwake::ScreenAwake(const QDBusConnection& bus)
{
    holdSystemSaver();
    if (bus.isConnected())
        m_bus = std::make_unique<BusRequest>(bus);
}

#else

// Without a session bus library there is no request to make.
class ScreenAwake::BusRequest
{
public:
    bool granted() const { return false; }
};

ScreenAwake::ScreenAwake()
{
    holdSystemSaver();
}

#endif

bool ScreenAwake::isInhibitedOnBus() const
{
    return m_bus && m_bus->granted();
}

void ScreenAwake::keepAwakeWhileShown(QWidget* window)
{
#ifdef SARTELO_HAVE_WAYLAND
    m_inhibitors.emplace_back(new IdleInhibitor(window));
#else
    Q_UNUSED(window);
#endif
}

void ScreenAwake::releaseWindows()
{
    for (const QPointer<QObject>& inhibitor : m_inhibitors)
        delete inhibitor.data();
    m_inhibitors.clear();
}

#if defined(Q_OS_WIN)
#include <windows.h>

void ScreenAwake::holdSystemSaver()
{
    // Continuous: the request stands until it is replaced, not just for this moment. The
    // display required wakes a display that has gone dark; the system required keeps the
    // machine from sleeping under it.
    m_held = SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) != 0;
}

ScreenAwake::~ScreenAwake()
{
    releaseWindows();
    if (m_held)
        SetThreadExecutionState(ES_CONTINUOUS);
}

#elif defined(SARTELO_HAVE_XCB_SCREENSAVER)
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#ifdef SARTELO_HAVE_XCB_DPMS
#include <xcb/dpms.h>
#endif

namespace {

xcb_connection_t* applicationConnection()
{
    // A program without a window system (a test of the bus request) has a core application.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool suspend(xcb_connection_t* connection, bool suspended)
{
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_screensaver_suspend_checked(connection, suspended ? 1 : 0));
    std::free(error);
    return error == nullptr;
}

// Ends a screen saver or a power saving already on: the suspension only keeps them from
// coming on. Where the display cannot save power (DPMS not there, or not capable), there is
// nothing to switch back on.
void wake(xcb_connection_t* connection)
{
    std::free(xcb_request_check(connection, xcb_force_screen_saver_checked(connection, XCB_SCREEN_SAVER_RESET)));
#ifdef SARTELO_HAVE_XCB_DPMS
    const xcb_query_extension_reply_t* dpms = xcb_get_extension_data(connection, &xcb_dpms_id);
    if (!dpms || !dpms->present)
        return;
    xcb_dpms_capable_reply_t* capable = xcb_dpms_capable_reply(connection, xcb_dpms_capable(connection), nullptr);
    const bool canSave = capable && capable->capable;
    std::free(capable);
    if (canSave)
        std::free(xcb_request_check(connection, xcb_dpms_force_level_checked(connection, XCB_DPMS_DPMS_MODE_ON)));
#endif
}

} // namespace

void ScreenAwake::holdSystemSaver()
{
    xcb_connection_t* connection = applicationConnection();
    if (!connection)
        return;
    wake(connection);
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return;
    if (suspend(connection, true)) {
        m_connection = connection;
        m_held = true;
    }
}

ScreenAwake::~ScreenAwake()
{
    releaseWindows();
    if (m_connection && applicationConnection() == m_connection)
        suspend(m_connection, false);
}

#else

void ScreenAwake::holdSystemSaver() {}
ScreenAwake::~ScreenAwake()
{
    releaseWindows();
}

#endif
