#include "CarDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QTransform>

// All geometry is laid out on a 48 x 48 grid and scaled to the picture's size, so the
// small, large and high-density pictures are the same drawing.
namespace {

constexpr qreal Grid = 48.0;

// Where the mark sits: the middle of the bonnet, between the headlights.
constexpr QPointF MarkCentre(24.0, 29.5);

QPainterPath roundedRect(qreal left, qreal top, qreal right, qreal bottom, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)), radius, radius);
    return path;
}

// Mirrors `path` about the car's centre line.
QPainterPath mirrored(const QPainterPath& path)
{
    return QTransform(-1, 0, 0, 1, Grid, 0).map(path);
}

QPainterPath bothSides(const QPainterPath& leftSide)
{
    return leftSide.united(mirrored(leftSide));
}

// Roof and pillars: a trapezoid, narrower at the top, with rounded roof corners.
QPainterPath cabinPath()
{
    QPainterPath path;
    path.moveTo(8.0, 23.0);
    path.lineTo(12.6, 11.2);
    path.quadTo(13.6, 8.5, 16.6, 8.5);
    path.lineTo(31.4, 8.5);
    path.quadTo(34.4, 8.5, 35.4, 11.2);
    path.lineTo(40.0, 23.0);
    path.closeSubpath();
    return path;
}

QPainterPath windscreenPath()
{
    QPainterPath path;
    path.moveTo(11.6, 20.6);
    path.lineTo(15.0, 12.4);
    path.quadTo(15.5, 11.2, 16.9, 11.2);
    path.lineTo(31.1, 11.2);
    path.quadTo(32.5, 11.2, 33.0, 12.4);
    path.lineTo(36.4, 20.6);
    path.closeSubpath();
    return path;
}

QPainterPath mirrorsPath()
{
    QPainterPath left;
    left.moveTo(9.6, 18.2);
    left.lineTo(5.0, 17.4);
    left.quadTo(3.0, 17.2, 3.0, 19.2);
    left.lineTo(3.0, 20.2);
    left.quadTo(3.0, 21.6, 4.6, 21.6);
    left.lineTo(9.0, 21.6);
    left.closeSubpath();
    return bothSides(left);
}

// Bonnet, wings and bumper: wide, with shoulders that drop from the bonnet line.
QPainterPath bodyPath()
{
    QPainterPath path;
    path.moveTo(10.0, 21.0);
    path.lineTo(38.0, 21.0);
    path.cubicTo(41.5, 21.0, 43.0, 22.2, 44.0, 25.5);
    path.lineTo(44.6, 35.0);
    path.quadTo(44.8, 38.6, 41.4, 38.6);
    path.lineTo(6.6, 38.6);
    path.quadTo(3.2, 38.6, 3.4, 35.0);
    path.lineTo(4.0, 25.5);
    path.cubicTo(5.0, 22.2, 6.5, 21.0, 10.0, 21.0);
    path.closeSubpath();
    return path;
}

// Tyres below the bumper, seen head on.
QPainterPath wheelsPath()
{
    return bothSides(roundedRect(5.6, 33.0, 13.6, 44.0, 2.2));
}

// Headlights, cut out of the body: the inner end slants down towards the grille.
QPainterPath headlightsPath()
{
    QPainterPath left;
    left.moveTo(6.4, 25.6);
    left.quadTo(6.6, 24.4, 8.0, 24.4);
    left.lineTo(13.2, 25.2);
    left.quadTo(15.0, 25.5, 15.0, 27.2);
    left.lineTo(15.0, 28.4);
    left.quadTo(15.0, 29.8, 13.6, 29.8);
    left.lineTo(7.6, 29.8);
    left.quadTo(6.0, 29.8, 6.2, 28.2);
    left.closeSubpath();
    return bothSides(left);
}

// Fog lamps low on the bumper corners, also cut out.
QPainterPath fogLampsPath()
{
    return bothSides(roundedRect(6.8, 33.2, 11.8, 35.4, 1.1));
}

QPainterPath outline(const QPainterPath& centreLine, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(centreLine).simplified();
}

// An open-ended spanner lying diagonally, jaw up and to the right.
QPainterPath spannerMark()
{
    QPainterPath shaft;
    shaft.moveTo(-7.2, 0.0);
    shaft.lineTo(3.0, 0.0);
    const QPainterPath handle = outline(shaft, 3.2);

    QPainterPath head;
    head.addEllipse(QPointF(4.4, 0.0), 4.3, 4.3);
    QPainterPath jaw;
    jaw.addRect(QRectF(QPointF(4.4, -1.7), QPointF(9.5, 1.7)));

    QPainterPath spanner = handle.united(head).subtracted(jaw);
    return QTransform().rotate(-45.0).map(spanner);
}

QPainterPath questionMark()
{
    QPainterPath hook;
    const QRectF bowl(-3.4, -6.2, 6.8, 6.8);
    hook.arcMoveTo(bowl, 160.0);
    hook.arcTo(bowl, 160.0, -250.0);
    hook.lineTo(hook.currentPosition().x(), 2.2);
    QPainterPath mark = outline(hook, 2.9);

    QPainterPath dot;
    dot.addEllipse(QPointF(0.0, 5.6), 1.75, 1.75);
    return mark.united(dot);
}

QPainterPath tickMark()
{
    QPainterPath tick;
    tick.moveTo(-5.6, 0.0);
    tick.lineTo(-1.8, 4.2);
    tick.lineTo(5.6, -5.2);
    return outline(tick, 3.2);
}

QPainterPath markPath(CarMark mark)
{
    QPainterPath path;
    switch (mark) {
    case CarMark::None:
        return path;
    case CarMark::Spanner:
        path = spannerMark();
        break;
    case CarMark::QuestionMark:
        path = questionMark();
        break;
    case CarMark::Tick:
        path = tickMark();
        break;
    }
    return QTransform::fromTranslate(MarkCentre.x(), MarkCentre.y()).map(path);
}

// Mixes `colour` towards white by `amount` (0 keeps it, 1 is white).
QColor tinted(const QColor& colour, qreal amount)
{
    auto mix = [amount](int channel) {
        return qRound(channel + (255 - channel) * amount);
    };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

QColor shaded(const QColor& colour, qreal amount)
{
    auto mix = [amount](int channel) {
        return qRound(channel * (1.0 - amount));
    };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

// Paints the car on the 48 x 48 grid of whatever `painter` is scaled to.
void paintCar(QPainter& painter, const QColor& colour, CarMark mark)
{
    painter.setPen(Qt::NoPen);

    painter.setBrush(shaded(colour, 0.45));
    painter.drawPath(wheelsPath());

    const QPainterPath silhouette =
        cabinPath().united(bodyPath()).united(mirrorsPath()).subtracted(headlightsPath()).subtracted(fogLampsPath());
    painter.setBrush(colour);
    painter.drawPath(silhouette);

    painter.setBrush(tinted(colour, 0.55));
    painter.drawPath(windscreenPath());

    painter.setBrush(Qt::white);
    painter.drawPath(markPath(mark));
}

QImage blankImage(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

const std::array<CarPair, 4>& carPairs()
{
    static const std::array<CarPair, 4> pairs{{
        {"red", QColor(0x80, 0x00, 0x80), QColor(0x80, 0x00, 0x80), CarMark::Spanner},
        {"yellow", QColor(0x00, 0x00, 0x80), QColor(0x00, 0x00, 0x80), CarMark::QuestionMark},
        {"green", QColor(0x00, 0x80, 0x00), QColor(0x00, 0x72, 0x00), CarMark::Tick},
        {"Grey", QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80), CarMark::None},
    }};
    return pairs;
}

QImage drawCar(int pixels, const QColor& colour, CarMark mark)
{
    QImage image = blankImage(pixels);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / Grid, pixels / Grid);
    paintCar(painter, colour, mark);
    painter.end();
    return image;
}

QImage drawIcon(int pixels)
{
    QImage image = blankImage(pixels);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / Grid, pixels / Grid);

    painter.setPen(QPen(QColor(0xb8, 0xb0, 0xa0), 1.0));
    painter.setBrush(QColor(0xf3, 0xf0, 0xe8));
    painter.drawRoundedRect(QRectF(1.5, 1.5, 45.0, 45.0), 8.5, 8.5);

    // The car shrinks a little to sit inside the tile, raised so the tyres clear its edge.
    painter.translate(Grid / 2, Grid / 2);
    painter.scale(0.9, 0.9);
    painter.translate(-Grid / 2, -Grid / 2 - 0.8);
    // Below 32 pixels the spanner would be a smudge, so the smallest icon shows the plain car.
    paintCar(painter, QColor(0x80, 0x00, 0x80), pixels >= 32 ? CarMark::Spanner : CarMark::None);
    painter.end();
    return image;
}
