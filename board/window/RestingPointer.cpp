#include "RestingPointer.h"

#include "BalloonHint.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QWidget>

RestingPointer::RestingPointer(QObject* parent, int restMilliseconds)
    : QObject(parent)
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(restMilliseconds);
    connect(&m_rest, &QTimer::timeout, this, &RestingPointer::hide);
    // Installed after the balloon's filter, so it sees the tool tip events first.
    QCoreApplication::instance()->installEventFilter(this);
    m_rest.start();
}

RestingPointer::~RestingPointer()
{
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_hidden)
        QGuiApplication::restoreOverrideCursor();
}

bool RestingPointer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // Each move comes once to the window and once more to each widget it goes on to.
        if (watched->isWindowType()) {
            m_rest.start();
            if (m_hidden)
                show();
        }
        break;
    case QEvent::ToolTip:
        // No balloon for a pointer nobody sees.
        if (m_hidden)
            return true;
        break;
    case QEvent::Enter:
        // Nor a hover look: a window that opens or closes under the hidden pointer (an error
        // box that goes by itself) makes the widget under it think the pointer came in.
        if (m_hidden && watched->isWidgetType())
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void RestingPointer::hide()
{
    if (m_hidden)
        return;
    m_hidden = true;
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    if (BalloonHint* balloon = BalloonHint::current())
        balloon->hideBalloon();
    // The pointer stays where it was as far as the window system knows: the widget under it
    // is told that it left, and drops its hover look.
    if (QWidget* under = QApplication::widgetAt(QCursor::pos())) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(under, &leave);
    }
}

void RestingPointer::show()
{
    m_hidden = false;
    QGuiApplication::restoreOverrideCursor();
    // The widget under it takes its hover again; told twice, it has it once.
    const QPoint global = QCursor::pos();
    if (QWidget* under = QApplication::widgetAt(global)) {
        QEnterEvent enter(under->mapFromGlobal(global), under->window()->mapFromGlobal(global), global);
        QCoreApplication::sendEvent(under, &enter);
    }
}
