/*
 * Fills the whole widget, then draws the outline over the fill.
 */
#include "ShapeFrame.h"

#include <QPainter>

ShapeFrame::ShapeFrame(QWidget* parent)
    : QWidget(parent)
{}

void ShapeFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(Qt::black);
    // The outline reaches one pixel past the given size: unshrunk, its right and bottom sides
    // would be cut.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
