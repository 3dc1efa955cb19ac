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
    m_left = QApplication::widgetAt(QCursor::pos());
    if (m_left) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_left, &leave);
    }
}

void RestingPointer::show()
{
    m_hidden = false;
    QGuiApplication::restoreOverrideCursor();
    // Back over the widget it left: that widget takes its hover again. Over another, the
    // window system has told both already.
    if (m_left && QApplication::widgetAt(QCursor::pos()) == m_left) {
        const QPoint global = QCursor::pos();
        QEnterEvent enter(m_left->mapFromGlobal(global), m_left->window()->mapFromGlobal(global), global);
        QCoreApplication::sendEvent(m_left, &enter);
    }
    m_left = nullptr;
}
