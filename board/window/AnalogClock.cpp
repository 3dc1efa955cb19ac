#include "AnalogClock.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// The face is drawn on a logical 200 x 200 square centred on the origin.
constexpr qreal faceRadius = 96;

const QColor faceColor(0xFF, 0xFF, 0xFF);
const QColor rimColor(0x40, 0x40, 0x40);
const QColor markColor(0x20, 0x20, 0x20);
const QColor handColor(0x20, 0x20, 0x20);
const QColor secondHandColor(0xD0, 0x10, 0x10);

void drawHand(QPainter& painter, qreal angle, qreal tail, qreal length, qreal width, const QColor& color)
{
    painter.save();
    painter.rotate(angle);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, tail), QPointF(0, -length));
    painter.restore();
}

} // namespace

AnalogClock::AnalogClock(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AnalogClock::setTime(QTime time)
{
    const QTime shown = time.isValid() ? QTime(time.hour(), time.minute(), time.second()) : QTime(0, 0);
    if (shown == m_time)
        return;
    // Only where the hands were and where they go is painted again: on a wall screen the
    // face is large, and the rest of it stays as it is.
    const QRegion before = handsRegion(m_time);
    m_time = shown;
    update(before.united(handsRegion(m_time)));
}

QRegion AnalogClock::handsRegion(QTime time) const
{
    const qreal side = qMin(width(), height());
    const qreal unit = side / 200.0;
    const QPointF centre(width() / 2.0, height() / 2.0);
    struct Hand
    {
        qreal angle, tail, length, width;
    };
    const HandAngles angles = handAngles(time);
    const Hand hands[] = {{angles.hour, 10, 50, 8}, {angles.minute, 12, 74, 5}, {angles.second, 18, 82, 2}};
    QRegion region;
    // Each hand as a chain of small boxes along it, so that a slanting hand does not ask
    // for the whole square it spans.
    for (const Hand& hand : hands) {
        const qreal rad = qDegreesToRadians(hand.angle);
        const QPointF along(std::sin(rad), -std::cos(rad));
        const qreal margin = (hand.width / 2 + 1) * unit + 1;
        const qreal length = (hand.tail + hand.length) * unit;
        const int pieces = std::clamp(int(length / (4 * margin)), 1, 32);
        for (int i = 0; i < pieces; ++i) {
            const qreal from = -hand.tail + (hand.tail + hand.length) * i / pieces;
            const qreal to = -hand.tail + (hand.tail + hand.length) * (i + 1) / pieces;
            const QPointF a = centre + along * from * unit;
            const QPointF b = centre + along * to * unit;
            region += QRectF(a, b).normalized().adjusted(-margin, -margin, margin, margin).toAlignedRect();
        }
    }
    // The centre cap.
    const qreal cap = 6 * unit + 2;
    region += QRectF(centre - QPointF(cap, cap), centre + QPointF(cap, cap)).toAlignedRect();
    return region & rect();
}

AnalogClock::HandAngles AnalogClock::handAngles(QTime time)
{
    const int h = time.hour() % 12;
    const int m = time.minute();
    const int s = time.second();
    return {30.0 * h + m / 2.0 + s / 120.0, 6.0 * m + s / 10.0, 6.0 * s};
}

QSize AnalogClock::sizeHint() const
{
    return {130, 130};
}

const QPixmap& AnalogClock::face()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!m_face.isNull() && m_face.size() == pixels && m_face.devicePixelRatio() == ratio)
        return m_face;

    m_face = QPixmap(pixels);
    m_face.setDevicePixelRatio(ratio);
    m_face.fill(palette().color(backgroundRole()));
    ++m_faceDraws;

    const int side = qMin(width(), height());
    QPainter painter(&m_face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(side / 200.0, side / 200.0);

    painter.setPen(QPen(rimColor, 3));
    painter.setBrush(faceColor);
    painter.drawEllipse(QPointF(0, 0), faceRadius, faceRadius);

    // Minute marks thin and short, hour marks long and heavy, the quarters heaviest, so the
    // face reads from across the workshop without numerals.
    for (int minute = 0; minute < 60; ++minute) {
        painter.save();
        painter.rotate(6.0 * minute);
        if (minute % 15 == 0) {
            painter.setPen(QPen(markColor, 6, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(0, -76), QPointF(0, -91));
        } else if (minute % 5 == 0) {
            painter.setPen(QPen(markColor, 4, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(0, -80), QPointF(0, -91));
        } else {
            painter.setPen(QPen(markColor, 1.5, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(0, -86), QPointF(0, -91));
        }
        painter.restore();
    }
    return m_face;
}

void AnalogClock::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only the parts asked for are copied from the face; the hands are clipped to them too.
    const QPixmap& background = face();
    const qreal ratio = background.devicePixelRatio();
    for (const QRect& part : event->region())
        painter.drawPixmap(part, background, QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));

    const int side = qMin(width(), height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(side / 200.0, side / 200.0);

    const HandAngles angles = handAngles(m_time);
    drawHand(painter, angles.hour, 10, 50, 8, handColor);
    drawHand(painter, angles.minute, 12, 74, 5, handColor);
    drawHand(painter, angles.second, 18, 82, 2, secondHandColor);

    painter.setPen(Qt::NoPen);
    painter.setBrush(secondHandColor);
    painter.drawEllipse(QPointF(0, 0), 4, 4);
}

void AnalogClock::changeEvent(QEvent* event)
{
    // The colour around the face is the window's.
    if (event->type() == QEvent::PaletteChange)
        m_face = QPixmap();
    QWidget::changeEvent(event);
}
