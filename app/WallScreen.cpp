#include "WallScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>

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

void WallScreen::follow(QScreen* screen)
{
    disconnect(m_geometry);
    m_screen = screen;
    if (screen)
        m_geometry = connect(screen, &QScreen::geometryChanged, this, &WallScreen::fill);
}

bool WallScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show && !m_screenOfWindow) {
        if (QWindow* handle = m_window->windowHandle())
            m_screenOfWindow = connect(handle, &QWindow::screenChanged, this, &WallScreen::fill);
        fill();
    }
    return QObject::eventFilter(watched, event);
}
