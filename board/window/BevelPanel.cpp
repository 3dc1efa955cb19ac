/*
 * Paints a flat filled panel with an optional bevel, and keeps the contents margins in step with
 * the bevel so that child layouts stay off the edge lines.
 */
#include "BevelPanel.h"

#include "DeviceLines.h"

#include <QPainter>

BevelPanel::BevelPanel(QWidget* parent)
    : QWidget(parent)
{
    // setBevel returns early when the value is unchanged, so the default raised bevel gets its
    // margins here.
    updateMargins();
}

void BevelPanel::setBevel(Bevel bevel)
{
    if (bevel == m_bevel)
        return;
    m_bevel = bevel;
    updateMargins();
    update();
}

void BevelPanel::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void BevelPanel::updateMargins()
{
    const int edge = m_bevel == Bevel::None ? 0 : 1;
    setContentsMargins(edge, edge, edge, edge);
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    // The fill is already down; a panel one pixel wide or high has no room for two opposite edges.
    if (m_bevel == Bevel::None || width() < 2 || height() < 2)
        return;

    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor& topLeft = m_bevel == Bevel::Raised ? light : dark;
    const QColor& bottomRight = m_bevel == Bevel::Raised ? dark : light;
    // Bottom and right last, so they own the two corners they share with the light edge.
    const DeviceLines lines(this);
    painter.fillRect(lines.top(), topLeft);
    painter.fillRect(lines.left(), topLeft);
    painter.fillRect(lines.bottom(), bottomRight);
    painter.fillRect(lines.right(), bottomRight);
}
