#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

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

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Follows `screen` from now on, in place of the screen followed before.
    void follow(QScreen* screen);

    QWidget* m_window;
    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_geometry;
    QMetaObject::Connection m_screenOfWindow;
};
