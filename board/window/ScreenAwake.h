#pragma once

#include <QDBusConnection>
#include <memory>

struct xcb_connection_t;

// Keeps the screen from blanking while it lives, in both ways a desktop offers:
// - on X11 it suspends the screen saver and the display's power saving through the
//   MIT-SCREEN-SAVER extension, on the application's own X connection. The X server lifts
//   the suspension when the program ends, however it ends; the destructor lifts it at once.
// - where the session bus has a screen saver service (org.freedesktop.ScreenSaver, as
//   desktops that keep their own idle time have, under Wayland too), it asks the service
//   to hold off, and the destructor withdraws the request. The service drops it by itself
//   when the program's bus connection goes.
// Where neither is there, it does nothing.
class ScreenAwake
{
public:
    // The session's own bus, where the session names one.
    ScreenAwake();
    // The given bus (a test's private one).
    explicit ScreenAwake(const QDBusConnection& bus);
    ~ScreenAwake();
    ScreenAwake(const ScreenAwake&) = delete;
    ScreenAwake& operator=(const ScreenAwake&) = delete;

    // Whether the X server's screen saver is suspended.
    bool isActive() const { return m_connection != nullptr; }
    // Whether the bus's screen saver service has granted the request (it answers later).
    bool isInhibitedOnBus() const;

private:
    class BusRequest;

    void suspendX();

    xcb_connection_t* m_connection = nullptr;
    std::unique_ptr<BusRequest> m_bus;
};
