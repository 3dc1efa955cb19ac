/*
 * Paints one pixmap centred and unscaled, leaving the widget's edges to clip it.
 */
#include "PictureBox.h"

#include <QPainter>

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{}

void PictureBox::setPixmap(const QPixmap& pixmap)
{
    // Copies of a pixmap share its cache key, so setting the same picture again costs no repaint.
    if (pixmap.cacheKey() == m_pixmap.cacheKey())
        return;
    m_pixmap = pixmap;
    update();
}

QRect PictureBox::pictureRect() const
{
    const QSize size = m_pixmap.deviceIndependentSize().toSize();
    // A 48-pixel car in a 35-pixel box starts at (35 - 48) / 2 = -6, losing 6 pixels left and 7
    // right.
    return {QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

QSize PictureBox::sizeHint() const
{
    return m_pixmap.isNull() ? QSize(35, 35) : m_pixmap.deviceIndependentSize().toSize();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(pictureRect().topLeft(), m_pixmap);
}
