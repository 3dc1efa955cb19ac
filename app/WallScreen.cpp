#include "WallScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

WallScreen::WallScreen(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    // The window's native handle comes with its first show: the screen it is moved to is
    // told there from then on.
    m_window->installEventFilter(this);
    // A screen added or taken away can leave the window on another one without its own
    // screen's geometry changing; the primary screen changing can move a window too.
    connect(qApp, &QGuiApplication::screenAdded, this, &WallScreen::fill);
    connect(qApp, &QGuiApplication::screenRemoved, this, &WallScreen::fill);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &WallScreen::fill);
    fill();
}

void WallScreen::fill()
{
    QScreen* screen = m_window->screen();
    if (screen != m_screen)
        follow(screen);
    if (!screen)
        return;
#ifdef Q_OS_WIN
    // After Qt has given the window its geometry, once it is on the screen.
    QTimer::singleShot(0, this, &WallScreen::fitMonitor);
#endif
    // Whatever the window's state says: without a window manager, "full screen" no longer
    // holds once the window has been given a geometry, and so only the first change of the
    // screen was followed while that state decided.
    const QRect wanted = geometryOn(screen);
    if (m_window->geometry() == wanted)
        return;
#ifdef Q_OS_WIN
    // Windows draws a full-screen window without its frame, and puts the frame back for a
    // geometry given to it in that state: the window leaves the state, takes the screen's
    // geometry and enters it again, without a frame.
    if (m_window->isFullScreen()) {
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowFullScreen);
        m_window->setGeometry(wanted);
        m_window->setWindowState(m_window->windowState() | Qt::WindowFullScreen);
        return;
    }
#endif
    m_window->setGeometry(wanted);
}

QRect WallScreen::geometryOn(const QScreen* screen)
{
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    if (ratio == std::floor(ratio))
        return logical;
    // The fewest device pixels the screen may have for its size to round to `pixels`, and the
    // largest size whose device pixels, rounded as Qt rounds them, are no more.
    auto within = [ratio](int pixels) {
        const int device = int(std::ceil((pixels - 0.5) * ratio));
        int fitting = pixels;
        while (fitting > 1 && qRound(fitting * ratio) > device)
            --fitting;
        return fitting;
    };
    return QRect(logical.topLeft(), QSize(within(logical.width()), within(logical.height())));
}

#ifdef Q_OS_WIN
void WallScreen::fitMonitor()
{
    if (!m_window->isVisible() || !m_window->windowHandle())
        return;
    const qreal ratio = m_window->devicePixelRatioF();
    if (ratio == std::floor(ratio))
        return;
    // At a fractional device pixel ratio Qt gives the window the screen's size in
    // device-independent pixels, rounded up, back in device pixels: a device pixel past the
    // screen's edge. The window takes the monitor's own rectangle instead, which Qt rounds to
    // the same size in its own pixels.
    const auto window = reinterpret_cast<HWND>(m_window->winId());
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT now{};
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor) ||
        !GetWindowRect(window, &now) || EqualRect(&now, &monitor.rcMonitor))
        return;
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}
#endif

void WallScreen::follow(QScreen* screen)
{
    disconnect(m_geometry);
    m_screen = screen;
    if (screen)
        m_geometry = connect(screen, &QScreen::geometryChanged, this, &WallScreen::fill);
}

bool WallScreen::eventFilter(QObject* watched, QEvent* event)
{
#ifdef Q_OS_WIN
    // Entering full screen, Qt gives the window its geometry again.
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        QTimer::singleShot(0, this, &WallScreen::fitMonitor);
#endif
    if (watched == m_window && event->type() == QEvent::Show && !m_screenOfWindow) {
        if (QWindow* handle = m_window->windowHandle())
            m_screenOfWindow = connect(handle, &QWindow::screenChanged, this, &WallScreen::fill);
        fill();
    }
    return QObject::eventFilter(watched, event);
}
