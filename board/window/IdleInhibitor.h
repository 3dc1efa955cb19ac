#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;
struct wl_display;
struct wl_event_queue;
struct wl_surface;
struct zwp_idle_inhibit_manager_v1;
struct zwp_idle_inhibitor_v1;

// Keeps a Wayland compositor from going idle (blanking, locking, powering the output off)
// while a window is shown: an idle inhibitor (idle-inhibit-unstable-v1) on the window's own
// surface, made on Qt's connection to the compositor, for as long as the window has that
// surface. The compositor honours it while the surface is visible, and drops it by itself
// when the program's connection goes, however the program ends.
// Outside Qt's Wayland platform, or where the compositor has no idle-inhibit manager, it
// does nothing.
class IdleInhibitor : public QObject
{
    Q_OBJECT

public:
    // Follows `window`, a top-level widget, shown or not; it owns this inhibitor.
    explicit IdleInhibitor(QWidget* window);
    ~IdleInhibitor() override;

    // Whether the compositor offers the protocol on this connection.
    bool isAvailable() const { return m_manager != nullptr; }
    // Whether an inhibitor stands on the window's surface now.
    bool isInhibiting() const { return m_inhibitor != nullptr; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The inhibitor on the window's present surface, or none where it has none.
    void follow();
    void release();

    QWidget* m_window;
    QPointer<QWindow> m_handle;
    wl_display* m_display = nullptr;
    wl_event_queue* m_queue = nullptr;
    zwp_idle_inhibit_manager_v1* m_manager = nullptr;
    zwp_idle_inhibitor_v1* m_inhibitor = nullptr;
    wl_surface* m_surface = nullptr;
};
