#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>

class QScreen;
class QWidget;

// Keeps a kiosk window on the whole of the screen it stands on. Without a window manager
// to honour "full screen", the window takes the screen's geometry itself: again each time
// that screen changes size, resolution or orientation, however often, and when the window
// goes to another screen because its own was added, removed or replaced.
class WallScreen : public QObject
{
    Q_OBJECT

public:
    // `window` is a top-level widget, shown or not; it owns this follower.
    explicit WallScreen(QWidget* window);

    // The geometry the window is given now: its screen's, or none without a screen.
    void fill();

    // The geometry that covers `screen` without leaving it: the screen's own, but at a
    // fractional device pixel ratio, where the screen's size in device-independent pixels is
    // rounded up, as much smaller as keeps the window's device pixels on the screen.
    static QRect geometryOn(const QScreen* screen);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Follows `screen` from now on, in place of the screen followed before.
    void follow(QScreen* screen);
#ifdef Q_OS_WIN
    // Gives the shown window its monitor's rectangle, in the monitor's device pixels.
    void fitMonitor();
#endif

    QWidget* m_window;
    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_geometry;
    QMetaObject::Connection m_screenOfWindow;
};
