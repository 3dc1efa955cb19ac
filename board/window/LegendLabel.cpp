#include "LegendLabel.h"

#include "TahomaFont.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

LegendLabel::LegendLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    updateOverstrike();
}

QSize LegendLabel::sizeHint() const
{
    return QLabel::sizeHint() + QSize(m_overstrike, 0);
}

QSize LegendLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint() + QSize(m_overstrike, 0);
}

void LegendLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateOverstrike();
    QLabel::changeEvent(event);
}

void LegendLabel::updateOverstrike()
{
    const int overstrike = boldOverstrike(font());
    if (overstrike == m_overstrike)
        return;
    m_overstrike = overstrike;
    updateGeometry();
    update();
}

void LegendLabel::paintEvent(QPaintEvent* event)
{
    const bool richText = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    if (m_overstrike == 0 || richText || !pixmap().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    // The text as QLabel draws plain text, and again a pixel to the right for each pixel of the
    // overstrike. The strokes grow into the room that the bold advances leave right of the
    // regular outlines, so that the text stays within its advance.
    QPainter painter(this);
    drawFrame(&painter);
    const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), this->alignment());
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // In device pixels: at a device pixel ratio above 1, a pixel of the window is several.
    const qreal ratio = devicePixelRatioF();
    const int shifts = std::max(1, int(std::lround(boldOverstrikeF(font()) * ratio)));
    for (int shift = 0; shift <= shifts; ++shift) {
        painter.save();
        painter.translate(shift / ratio, 0);
        style()->drawItemText(&painter, area, int(alignment), palette(), isEnabled(), text(), foregroundRole());
        painter.restore();
    }
}
