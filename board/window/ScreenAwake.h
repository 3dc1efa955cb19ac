#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#ifdef SARTELO_HAVE_DBUS
#include <QDBusConnection>
#endif

class QWidget;
struct xcb_connection_t;

// Keeps the screen from blanking while it lives, in the ways the desktop offers:
// - on Windows it tells the system that the display and the system are required, for as
//   long as it lives (SetThreadExecutionState), which also wakes a display gone dark;
//   Windows drops the request when the program ends.
// - on X11 it ends a screen saver or a power saving already on (the core protocol's reset,
//   and DPMS forced on), then suspends the screen saver and the display's power saving
//   through the MIT-SCREEN-SAVER extension, on the application's own X connection. The X server lifts
//   the suspension when the program ends, however it ends; the destructor lifts it at once.
// - where the session bus has a screen saver service (org.freedesktop.ScreenSaver, as
//   desktops that keep their own idle time have, under Wayland too), it asks the service
//   to hold off, and the destructor withdraws the request. The service drops it by itself
//   when the program's bus connection goes.
// - on Wayland, where a compositor keeps its own idle time and may offer no such service
//   (labwc, wayfire, sway), it holds an idle inhibitor on each window it is given while that
//   window is shown (keepAwakeWhileShown); the destructor withdraws them, and the compositor
//   drops them by itself when the program's connection goes.
// Where none of these is there, it does nothing.
class ScreenAwake
{
public:
    // The session's own means.
    ScreenAwake();
#ifdef SARTELO_HAVE_DBUS
    // The given bus (a test's private one).
    explicit ScreenAwake(const QDBusConnection& bus);
#endif
    ~ScreenAwake();
    ScreenAwake(const ScreenAwake&) = delete;
    ScreenAwake& operator=(const ScreenAwake&) = delete;

    // Whether the system's own screen saver is held off: the X server's suspended, or on
    // Windows the display required.
    bool isActive() const
    {
        return m_held;
    }
    // Whether the bus's screen saver service has granted the request (it answers later).
    bool isInhibitedOnBus() const;

    // Holds the compositor's idleness off while `window`, a top-level widget, is shown, as
    // long as both live, where the board runs on Wayland; elsewhere nothing.
    void keepAwakeWhileShown(QWidget* window);

private:
    class BusRequest;

    void holdSystemSaver();
    // Withdraws the windows' idle inhibitors.
    void releaseWindows();

    bool m_held = false;
    xcb_connection_t* m_connection = nullptr;
    std::unique_ptr<BusRequest> m_bus;
    // Each window's idle inhibitor, which its window owns.
    std::vector<QPointer<QObject>> m_inhibitors;
};
