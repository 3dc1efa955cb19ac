#pragma once

#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <cmath>

// The edges of a widget's frame, each a whole number of device pixels wide: one design pixel
// as many device pixels as fit in it, and never less than one. A 1-pixel pen at a fractional
// device pixel ratio spans a fraction of a pixel more than one, and rounding then loses it
// to the widget's clip or to its neighbour; a band of whole device pixels lands on exactly
// that many pixel rows wherever the widget stands.
struct DeviceLines
{
    explicit DeviceLines(const QWidget* widget)
        : width(std::max(1.0, std::floor(widget->devicePixelRatioF() + 1e-9)) / widget->devicePixelRatioF())
        , area(widget->rect())
    {}

    QRectF top() const { return {area.left(), area.top(), area.width(), width}; }
    QRectF bottom() const { return {area.left(), area.bottom() - width, area.width(), width}; }
    QRectF left() const { return {area.left(), area.top(), width, area.height()}; }
    QRectF right() const { return {area.right() - width, area.top(), width, area.height()}; }

    qreal width;
    QRectF area;
};
