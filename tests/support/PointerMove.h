#pragma once

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Moves the pointer to `pos` on `widget`, a point it is not at yet, and waits until the window
// has had the move, so that enter and leave have reached the widgets under it. QTest moves the
// pointer itself (QCursor::setPos): Qt's offscreen platform hands the move on at once, a window
// system later, Windows through its input queue and Wine through the X server. False when the
// move did not arrive within five seconds.
inline bool movePointer(QWidget* widget, QPoint pos)
{
    class MoveWatch : public QObject
    {
    public:
        explicit MoveWatch(QPoint global)
            : m_global(global)
        {}
        bool arrived = false;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Where the pointer comes in from outside the window, Qt's Windows platform makes
            // of the move an Enter alone.
            if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) &&
                static_cast<QSinglePointEvent*>(event)->globalPosition().toPoint() == m_global)
                arrived = true;
            return false;
        }

    private:
        QPoint m_global;
    };

    QWindow* window = widget->window()->windowHandle();
    if (!window)
        return false;
    MoveWatch watch(widget->mapToGlobal(pos));
    window->installEventFilter(&watch);
    QTest::mouseMove(widget, pos);
    const bool arrived = QTest::qWaitFor([&] { return watch.arrived; });
    window->removeEventFilter(&watch);
    return arrived;
}
