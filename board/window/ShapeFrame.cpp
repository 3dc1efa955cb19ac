/*
 * Fills the widget with its palette's button colour and edges it in black.
 */
#include "ShapeFrame.h"

#include "DeviceLines.h"

#include <QPainter>

ShapeFrame::ShapeFrame(QWidget* parent)
    : QWidget(parent)
{}

void ShapeFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const DeviceLines lines(this);
    // Drawn after the fill, which covers the whole widget and would hide them.
    for (const QRectF& line : {lines.top(), lines.left(), lines.bottom(), lines.right()})
        painter.fillRect(line, Qt::black);
}
