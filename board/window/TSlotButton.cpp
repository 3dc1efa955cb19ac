#include "TSlotButton.h"

#include "BoardLayout.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

struct HotLook
{
    QColor upperFrom, upperTo, lowerFrom, lowerTo, frame;
};

const HotLook hoverLook{QColor(0xFF, 0xFD, 0xEB), QColor(0xFF, 0xEC, 0xAC), QColor(0xFF, 0xDA, 0x59),
                        QColor(0xFF, 0xE9, 0xA4), QColor(0xDB, 0xCE, 0x99)};
const HotLook pressedLook{QColor(0xF1, 0xAF, 0x76), QColor(0xF3, 0x90, 0x41), QColor(0xF1, 0x72, 0x0E),
                          QColor(0xFD, 0x9F, 0x4C), QColor(0x7B, 0x66, 0x45)};

constexpr qreal cornerRadius = 2.5;
// The late marks, in design pixels: the badge's side, how far it stands over the car's
// right edge (a quarter of it beyond), and the width of the caption's red frame.
constexpr int badgeSide = 20;
constexpr int captionFrameWidth = 2;
const QColor lateRed(0xD0, 0x00, 0x00);
constexpr int captionSideMargin = 2;
constexpr int captionBottomMargin = 1;

QPainterPath rectPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// The caption as its one line shows it: each line break (CR LF, CR, LF, or any other that
// Unicode makes mandatory) becomes one space. Left in, some are drawn as a second line
// cut off below the slot, some as a box or as nothing at all, and CR LF as two spaces.
QString captionLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (qsizetype i = 0; i < line.size(); ++i) {
        switch (line.at(i).unicode()) {
        case 0x000A: // line feed
        case 0x000B: // vertical tab
        case 0x000C: // form feed
        case 0x000D: // carriage return
        case 0x0085: // next line
        case 0x2028: // line separator
        case 0x2029: // paragraph separator
            line[i] = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return line;
}

} // namespace

TSlotButton::TSlotButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // A board slot is a speed button: the pointer uses it, the keyboard focus skips it.
    setFocusPolicy(Qt::NoFocus);
}

void TSlotButton::setHint(const QString& hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    setToolTip(hint);
    setAccessibleDescription(hint);
}

void TSlotButton::setOverdue(bool overdue)
{
    // What a screen reader says of the slot: its caption and, for a late order, that it is late.
    const QString name =
        overdue ? QCoreApplication::translate("TSlotButton", "%1, late").arg(captionLine(text())) : QString();
    if (accessibleName() != name)
        setAccessibleName(name);
    if (overdue == m_overdue)
        return;
    m_overdue = overdue;
    update();
}

QRect TSlotButton::overdueBadgeRect() const
{
    const int side = std::max(scaled(badgeSide), m_captionPixels);
    // The rest picture's place, whichever picture is shown: the badge stays put on hover.
    const int picture = scaled(PictureAreaHeight);
    const int pictureRight = (width() - picture) / 2 + picture - 1;
    const int left = std::min(pictureRight + 1 - side * 3 / 4, width() - side);
    return QRect(std::max(0, left), contentTop() + scaled(PictureAreaTop), side, side);
}

namespace {

// Where a caption's ink stands in its area, as QPainter::drawText lays it out there.
QRect captionInk(const QRect& area, const QFontMetrics& metrics, const QString& line)
{
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    const QRect laid = metrics.boundingRect(area, flags, line);
    return metrics.tightBoundingRect(line).translated(laid.left(), laid.top() + metrics.ascent());
}

} // namespace

QRect TSlotButton::overdueFrameRect() const
{
    return overdueFrame(QFontMetrics(shownCaptionFont(), this)).first;
}

int TSlotButton::overdueCaptionLift() const
{
    return m_overdue ? overdueFrame(QFontMetrics(shownCaptionFont(), this)).second : 0;
}

std::pair<QRect, int> TSlotButton::overdueFrame(const QFontMetrics& metrics) const
{
    // Round the caption's ink, with a pen's width of room inside on every side; as wide as
    // the slot at most. A caption drawn down to the slot's edge (a wall screen's plates are
    // as large as they can be) is lifted with its frame, clear of the edge.
    const int pen = std::max(1, scaled(captionFrameWidth));
    const QRect ink =
        captionInk(captionRect(), metrics, captionLine(text())).adjusted(-2 * pen, -2 * pen, 2 * pen, 2 * pen);
    const int lift = std::max(0, ink.bottom() - (height() - 1));
    const QRect frame = ink.translated(0, -lift);
    return {
        QRect(std::max(0, frame.left()), std::max(0, frame.top()), std::min(width(), frame.width()), frame.height()),
        lift};
}

void TSlotButton::paintOverdueBadge(QPainter& painter, const QRectF& area)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(area.width(), area.height());
    const QPointF centre = area.center();
    const qreal ring = std::max(1.0, side * 0.09);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, side / 2, side / 2);
    painter.setBrush(lateRed);
    painter.drawEllipse(centre, side / 2 - ring, side / 2 - ring);
    // The hands at three o'clock, and the hub.
    QPen hand(Qt::white, std::max(1.0, side * 0.11), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(hand);
    painter.drawLine(centre, centre - QPointF(0, side * 0.30));
    painter.drawLine(centre, centre + QPointF(side * 0.24, 0));
    painter.restore();
}

QPixmap TSlotButton::overdueBadgePicture(int side, qreal devicePixelRatio)
{
    QPixmap picture(QSize(side, side) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paintOverdueBadge(painter, QRectF(0, 0, side, side));
    return picture;
}

void TSlotButton::setShowHint(bool show)
{
    if (show == m_showHint)
        return;
    m_showHint = show;
    // A balloon showing this button's hint re-reads its tool tip on this event.
    QEvent changed(QEvent::ToolTipChange);
    QCoreApplication::sendEvent(this, &changed);
}

void TSlotButton::setPicture(const QPixmap& picture)
{
    if (picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    if (!isHot() || m_hotPicture.isNull())
        update();
}

void TSlotButton::setHotPicture(const QPixmap& picture)
{
    if (picture.cacheKey() == m_hotPicture.cacheKey())
        return;
    const bool wasShown = isHot() && (!m_hotPicture.isNull() || !picture.isNull());
    m_hotPicture = picture;
    if (wasShown)
        update();
}

void TSlotButton::setCaptionFont(const QString& family, int pointSize, bool bold, bool italic, bool underline,
                                 bool strikeOut)
{
    m_fontFamily = family;
    m_fontPointSize = pointSize;
    m_fontBold = bold;
    m_fontItalic = italic;
    m_fontUnderline = underline;
    m_fontStrikeOut = strikeOut;
    applyCaptionFont();
}

void TSlotButton::setContentScale(qreal scale)
{
    if (scale <= 0 || scale == m_contentScale)
        return;
    m_contentScale = scale;
    if (m_fontPointSize > 0)
        applyCaptionFont();
    update();
}

void TSlotButton::setCaptionPixels(int pixels)
{
    if (pixels < 0 || pixels == m_captionPixels)
        return;
    m_captionPixels = pixels;
    if (m_fontPointSize > 0)
        applyCaptionFont();
    update();
}

void TSlotButton::applyCaptionFont()
{
    QFont captionFont = font();
    captionFont.setFamilies({m_fontFamily});
    if (m_captionPixels > 0)
        captionFont.setPixelSize(m_captionPixels);
    else if (m_contentScale == 1.0)
        captionFont.setPointSize(m_fontPointSize);
    else
        captionFont.setPointSizeF(m_fontPointSize * m_contentScale);
    captionFont.setBold(m_fontBold);
    captionFont.setItalic(m_fontItalic);
    captionFont.setUnderline(m_fontUnderline);
    captionFont.setStrikeOut(m_fontStrikeOut);
    if (captionFont == font())
        return;
    setFont(captionFont); // repaints through the FontChange event
}

int TSlotButton::scaled(qreal designPixels) const
{
    return int(std::lround(designPixels * m_contentScale));
}

int TSlotButton::contentHeight() const
{
    // As designed, as tall as the designed slot; on a wall screen the caption's line takes
    // the place of the designed 15 pixels.
    if (m_captionPixels > 0)
        return scaled(PictureAreaTop + PictureAreaHeight) + fontMetrics().height() + scaled(captionBottomMargin);
    return scaled(sizeHint().height());
}

int TSlotButton::contentTop() const
{
    return std::max(0, (height() - contentHeight()) / 2);
}

QRect TSlotButton::pictureRect() const
{
    const QSize size = shownPicture().deviceIndependentSize().toSize();
    const int left = (width() - size.width()) / 2;
    // Centred in the picture area; a picture whose size rounded past the area's is moved up
    // into the margin above it, clear of the caption.
    const int areaTop = contentTop() + scaled(PictureAreaTop);
    const int areaBottom = contentTop() + scaled(PictureAreaTop + PictureAreaHeight);
    const int top = std::min(areaTop + (areaBottom - areaTop - size.height()) / 2, areaBottom - size.height());
    return {QPoint(left, top), size};
}

QRect TSlotButton::captionRect() const
{
    const int top = contentTop() + scaled(PictureAreaTop + PictureAreaHeight);
    const int bottom = contentTop() + contentHeight() - scaled(captionBottomMargin);
    const int side = m_captionPixels > 0 ? int(std::lround(qreal(captionSideMargin) * width() / sizeHint().width()))
                                         : scaled(captionSideMargin);
    return QRect(side, top, width() - 2 * side, bottom - top);
}

QFont TSlotButton::shownCaptionFont() const
{
    QFont shown = font();
    if (m_captionPixels <= 0)
        return shown;
    // Never cut, never elided: a longer caption shrinks only as far as its area needs.
    const QString line = captionLine(text());
    const int room = std::max(1, captionRect().width());
    int pixels = QFontInfo(shown).pixelSize();
    for (int advance = QFontMetrics(shown).horizontalAdvance(line); advance > room && pixels > 1;
         advance = QFontMetrics(shown).horizontalAdvance(line)) {
        pixels = std::max(1, std::min(pixels - 1, int(qreal(pixels) * room / advance)));
        shown.setPixelSize(pixels);
    }
    return shown;
}

QSize TSlotButton::sizeHint() const
{
    return BoardLayout::SlotDesignSize;
}

void TSlotButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isHot())
        paintHotBackground(painter);

    const QPixmap& picture = shownPicture();
    if (!picture.isNull())
        painter.drawPixmap(pictureRect().topLeft(), picture);
    QRect caption = captionRect();
    QString shown;
    if (m_captionPixels > 0) {
        shown = captionLine(text());
        painter.setFont(shownCaptionFont());
    } else {
        shown = fontMetrics().elidedText(captionLine(text()), Qt::ElideRight, caption.width());
    }
    if (m_overdue) {
        paintOverdueBadge(painter, overdueBadgeRect());
        // Measured as the painter draws the caption.
        const auto [frameRect, lift] = overdueFrame(painter.fontMetrics());
        caption.translate(0, -lift);
        const int pen = std::max(1, scaled(captionFrameWidth));
        const QRectF frame = QRectF(frameRect).adjusted(pen / 2.0, pen / 2.0, -pen / 2.0, -pen / 2.0);
        painter.save();
        painter.setPen(QPen(lateRed, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
        painter.restore();
    }
    painter.setPen(palette().color(QPalette::WindowText));
    // The line box may be taller than the caption area; the capitals of a plate still fit,
    // so let the empty part of the box spill over instead of cutting the glyphs.
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
}

void TSlotButton::paintHotBackground(QPainter& painter) const
{
    const HotLook& look = isDown() ? pressedLook : hoverLook;
    const int middle = height() / 2;

    QPainterPath body;
    const qreal radius = cornerRadius * m_contentScale;
    body.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    QLinearGradient upper(0, 0, 0, middle);
    upper.setColorAt(0, look.upperFrom);
    upper.setColorAt(1, look.upperTo);
    QLinearGradient lower(0, middle, 0, height());
    lower.setColorAt(0, look.lowerFrom);
    lower.setColorAt(1, look.lowerTo);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(body.intersected(rectPath(QRectF(0, 0, width(), middle))), upper);
    painter.fillPath(body.intersected(rectPath(QRectF(0, middle, width(), height() - middle))), lower);
    painter.strokePath(body, QPen(look.frame, 1));
    painter.restore();
}

void TSlotButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void TSlotButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void TSlotButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (isEnabled())
        update();
}
