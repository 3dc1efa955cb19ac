#include "IdleInhibitor.h"

#include "idle-inhibit-unstable-v1-client-protocol.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

namespace {

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The compositor's idle-inhibit manager among the globals of its registry, bound as it is
// announced.
void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) != 0)
        return;
    auto* manager = static_cast<zwp_idle_inhibit_manager_v1**>(data);
    if (!*manager)
        *manager = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}

void withdrawn(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener registryListener{announced, withdrawn};

} // namespace

IdleInhibitor::IdleInhibitor(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    m_window->installEventFilter(this);
    QPlatformNativeInterface* native = onWayland() ? QGuiApplication::platformNativeInterface() : nullptr;
    if (native)
        m_display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (!m_display)
        return;
    // The registry is read on a queue of our own, so that its answer is waited for here
    // without dispatching Qt's events; the manager stays on that queue (it has no events).
    m_queue = wl_display_create_queue(m_display);
    auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(m_display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), m_queue);
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &m_manager);
    wl_display_roundtrip_queue(m_display, m_queue);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(display);
    follow();
}

IdleInhibitor::~IdleInhibitor()
{
    release();
    if (m_manager)
        zwp_idle_inhibit_manager_v1_destroy(m_manager);
    if (m_queue)
        wl_event_queue_destroy(m_queue);
    if (m_display)
        wl_display_flush(m_display);
}

void IdleInhibitor::follow()
{
    if (!m_manager || !m_window->isVisible())
        return;
    QWindow* handle = m_window->windowHandle();
    if (handle && handle != m_handle) {
        m_handle = handle;
        handle->installEventFilter(this);
    }
    // Qt's Wayland window has its surface from its first show to its hide: a new surface
    // gets an inhibitor of its own.
    auto* surface = handle && handle->handle()
                        ? static_cast<wl_surface*>(
                              QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", handle))
                        : nullptr;
    if (surface == m_surface)
        return;
    release();
    if (!surface)
        return;
    m_inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(m_manager, surface);
    m_surface = surface;
    wl_display_flush(m_display);
}

void IdleInhibitor::release()
{
    if (!m_inhibitor)
        return;
    zwp_idle_inhibitor_v1_destroy(m_inhibitor);
    m_inhibitor = nullptr;
    m_surface = nullptr;
    wl_display_flush(m_display);
}

bool IdleInhibitor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            follow();
        else if (event->type() == QEvent::Hide)
            release();
    } else if (watched == m_handle) {
        if (event->type() == QEvent::Expose)
            follow();
        // Before the surface goes: an inhibitor outliving its surface would hold nothing.
        else if (event->type() == QEvent::PlatformSurface &&
                 static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                     QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            release();
    }
    return QObject::eventFilter(watched, event);
}
