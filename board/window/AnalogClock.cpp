#include "AnalogClock.h"

#include <QEvent>
#include <QImage>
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

// A hand with rounded ends, from `tail` behind the centre to `length` in front of it, in
// the clock's own pixels. The straight part is a line with flat ends and each end a disc:
// the same picture as a line with round caps, which the raster engine fills as a curved
// outline at many times the cost once the clock is large. For the same reason nothing here
// is drawn through a scaled painter.
void strokeHand(QPainter& painter, QPointF centre, qreal angle, qreal tail, qreal length, qreal width,
                const QColor& color)
{
    const qreal rad = qDegreesToRadians(angle);
    const QPointF along(std::sin(rad), -std::cos(rad));
    const QPointF back = centre - along * tail;
    const QPointF tip = centre + along * length;
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(back, tip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(back, width / 2, width / 2);
    painter.drawEllipse(tip, width / 2, width / 2);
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
    // face is large, and the rest of it stays as it is. The hour and minute hands stand in
    // the face's layer, which changes only when they have moved a pixel at their tips.
    const Hands before = hands(m_time);
    m_time = shown;
    const Hands after = hands(m_time);
    QRegion changed = handRegion(before.second, SecondHand).united(handRegion(after.second, SecondHand));
    if (before.hour != after.hour || before.minute != after.minute) {
        changed += handRegion(before.hour, HourHand).united(handRegion(after.hour, HourHand));
        changed += handRegion(before.minute, MinuteHand).united(handRegion(after.minute, MinuteHand));
    }
    update(changed);
}

AnalogClock::HandAngles AnalogClock::handAngles(QTime time)
{
    const int h = time.hour() % 12;
    const int m = time.minute();
    const int s = time.second();
    return {30.0 * h + m / 2.0 + s / 120.0, 6.0 * m + s / 10.0, 6.0 * s};
}

AnalogClock::Hands AnalogClock::hands(QTime time) const
{
    const HandAngles angles = handAngles(time);
    // The hour and minute hands are drawn at their angle rounded to the step that moves their
    // tip by one device pixel, or on a large clock by a quarter of a percent of its side:
    // nothing a viewer can tell, and their layer is then drawn again every few seconds
    // rather than every second.
    const qreal side = qMin(width(), height()) * devicePixelRatioF();
    const qreal unit = side / 200.0;
    const qreal stride = std::max(1.0, side / 400.0);
    auto rounded = [unit, stride](qreal angle, const HandShape& shape) {
        const qreal tip = std::max(1.0, shape.length * unit);
        const qreal step = qRadiansToDegrees(stride / tip);
        return std::round(angle / step) * step;
    };
    return {rounded(angles.hour, HourHand), rounded(angles.minute, MinuteHand), angles.second};
}

QRegion AnalogClock::handRegion(qreal angle, const HandShape& hand) const
{
    const qreal u = unit();
    const QPointF middle = centre();
    const qreal rad = qDegreesToRadians(angle);
    const QPointF along(std::sin(rad), -std::cos(rad));
    const qreal margin = (hand.width / 2 + 1) * u + 1;
    const qreal length = (hand.tail + hand.length) * u;
    // A chain of small boxes along the hand, so that a slanting hand does not ask for the
    // whole square it spans; and the centre cap.
    QRegion region;
    const int pieces = std::clamp(int(length / (12 * margin)), 1, 32);
    for (int i = 0; i < pieces; ++i) {
        const qreal from = -hand.tail + (hand.tail + hand.length) * i / pieces;
        const qreal to = -hand.tail + (hand.tail + hand.length) * (i + 1) / pieces;
        const QPointF a = middle + along * from * u;
        const QPointF b = middle + along * to * u;
        region += QRectF(a, b).normalized().adjusted(-margin, -margin, margin, margin).toAlignedRect();
    }
    const qreal cap = 6 * u + 2;
    region += QRectF(middle - QPointF(cap, cap), middle + QPointF(cap, cap)).toAlignedRect();
    return region & rect();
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
    painter.end();
    drawCap(ratio);
    return m_face;
}

void AnalogClock::drawCap(qreal ratio)
{
    // The red cap over the hands' axis, drawn once per size at the same fraction of a pixel
    // as the centre, so that copying it each second paints exactly what drawing it would.
    const QPointF centreDevice = centre() * ratio;
    const qreal radius = 4 * unit() * ratio;
    const QPoint origin(qFloor(centreDevice.x() - radius) - 1, qFloor(centreDevice.y() - radius) - 1);
    const int side = qCeil(2 * radius) + 3;
    QImage cap(side, side, QImage::Format_ARGB32_Premultiplied);
    cap.fill(Qt::transparent);
    QPainter painter(&cap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(secondHandColor);
    painter.drawEllipse(centreDevice - QPointF(origin), radius, radius);
    painter.end();
    m_cap = QPixmap::fromImage(cap);
    m_cap.setDevicePixelRatio(ratio);
    m_capAt = QPointF(origin) / ratio;
}

const QPixmap& AnalogClock::layer(const Hands& shown)
{
    const QPixmap& background = face();
    const bool current = !m_layer.isNull() && m_layer.size() == background.size() &&
                         m_layer.devicePixelRatio() == background.devicePixelRatio();
    if (current && m_layerHour == shown.hour && m_layerMinute == shown.minute)
        return m_layer;
    QPainter painter;
    if (current) {
        // Only where the two hands were is the face put back; then both are drawn anew.
        painter.begin(&m_layer);
        copyParts(painter, background, handRegion(m_layerHour, HourHand).united(handRegion(m_layerMinute, MinuteHand)));
    } else {
        m_layer = background.copy();
        m_layer.setDevicePixelRatio(background.devicePixelRatio());
        painter.begin(&m_layer);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    drawHand(painter, shown.hour, HourHand, handColor);
    drawHand(painter, shown.minute, MinuteHand, handColor);
    m_layerHour = shown.hour;
    m_layerMinute = shown.minute;
    return m_layer;
}

void AnalogClock::copyParts(QPainter& painter, const QPixmap& source, const QRegion& parts)
{
    // Each part is copied under a clip of its own rectangle. Under the paint event's clip of
    // many rectangles, the raster engine copies a tall part span by span and hands it to a
    // pool of threads, which costs a large clock more than the copy itself.
    const qreal ratio = source.devicePixelRatio();
    for (const QRect& part : parts) {
        painter.setClipRect(part);
        painter.drawPixmap(part, source, QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    }
    painter.setClipping(false);
}

void AnalogClock::paintEvent(QPaintEvent* event)
{
    const Hands shown = hands(m_time);
    QPainter painter(this);
    // Only the parts asked for are copied from the layer; the second hand is clipped to them.
    copyParts(painter, layer(shown), event->region());

    painter.setRenderHint(QPainter::Antialiasing);
    drawHand(painter, shown.second, SecondHand, secondHandColor);

    painter.drawPixmap(m_capAt, m_cap);
}

qreal AnalogClock::unit() const
{
    return qMin(width(), height()) / 200.0;
}

QPointF AnalogClock::centre() const
{
    return {width() / 2.0, height() / 2.0};
}

void AnalogClock::drawHand(QPainter& painter, qreal angle, const HandShape& hand, const QColor& color) const
{
    const qreal u = unit();
    strokeHand(painter, centre(), angle, hand.tail * u, hand.length * u, hand.width * u, color);
}

void AnalogClock::changeEvent(QEvent* event)
{
    // The colour around the face is the window's.
    if (event->type() == QEvent::PaletteChange) {
        m_face = QPixmap();
        m_layer = QPixmap();
    }
    QWidget::changeEvent(event);
}
