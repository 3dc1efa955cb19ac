#include "BalloonHint.h"

#include <QApplication>
#include <QHelpEvent>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

// Every balloon there is, oldest first: the newest answers the tool tips.
QList<BalloonHint*>& balloons()
{
    static QList<BalloonHint*> all;
    return all;
}

constexpr int paddingX = 8;
constexpr int paddingY = 5;
constexpr qreal cornerRadius = 6;
constexpr int tailBase = 14; // the tail's width where it leaves the body

// A widget may opt out of the balloon through a "showHint" property set to false.
bool hintAllowed(const QWidget* widget)
{
    const QVariant showHint = widget->property("showHint");
    return !showHint.isValid() || showHint.toBool();
}

// A widget whose hint lines are fields (a slot's number, customer, car and amount) declares
// them whole through a "hintLinesWhole" property set to true. Wrapped, a field's text decides
// where the next row starts: a customer's name padded to the wrap width would draw rows of its
// own choosing, a forged amount among them, above the real ones. Other hints are prose and wrap.
bool hintLinesWhole(const QWidget* widget)
{
    return widget && widget->property("hintLinesWhole").toBool();
}

// `start` when [start, start + length) lies in [low, high]; otherwise `start` moved just
// enough to lie there, or `low` when it cannot.
int keepInside(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length + 1));
}

// One line of text as the font's own metrics lay it out, in whole pixels: the baseline
// `ascent` below the line's top, and the next line `height` below it.
struct LineBox
{
    int ascent = 0;
    int height = 0;
};

// The line of `font` that its OS/2 table gives the window system, whose ascent and descent
// (usWinAscent, usWinDescent) reach over every glyph, accents on capitals included. Qt's own
// line is the typographic one, which a font may draw far past: Tahoma's accents on capitals
// reach 1992 of its 2048 units over the baseline, its typographic ascent 1566, so that lines
// spaced by it put a line's accents on the letters above. Even the window system's line leaves
// Tahoma's deepest descenders 57 units short of the accents below them, less than the pixel
// that smoothing fills at a balloon's sizes: the line grows, where it must, to leave a blank
// row of pixels under the descenders. Never closer than Qt's own line.
LineBox lineBox(const QFont& font)
{
    const QFontMetricsF metrics(font);
    int ascent = int(std::ceil(metrics.ascent()));
    int descent = std::max(int(std::ceil(metrics.descent())), int(std::ceil(metrics.lineSpacing())) - ascent);

    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    constexpr int winAscentOffset = 74;
    constexpr int winDescentOffset = 76;
    if (os2.size() >= winDescentOffset + 2 && raw.unitsPerEm() > 0) {
        auto unsigned16 = [&os2](int offset) {
            return (uchar(os2[offset]) << 8) | uchar(os2[offset + 1]);
        };
        const qreal pixelsPerUnit = raw.pixelSize() / raw.unitsPerEm();
        ascent = std::max(ascent, int(std::lround(unsigned16(winAscentOffset) * pixelsPerUnit)));
        descent = std::max(descent, int(std::lround(unsigned16(winDescentOffset) * pixelsPerUnit)));
    }

    // The highest accents and the deepest descenders of the texts a balloon shows, as drawn.
    const qreal accentTop = -metrics.tightBoundingRect(QStringLiteral("ÀÁÂÃÄÅÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜÝÑ")).top();
    const qreal descenderBottom = metrics.tightBoundingRect(QStringLiteral("gjpqyÇç,;")).bottom();
    ascent = std::max(ascent, int(std::ceil(accentTop)));
    descent = std::max(descent, int(std::ceil(descenderBottom)) + 1);
    return {ascent, ascent + descent};
}

} // namespace

BalloonHint::BalloonHint(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The tail points at the mouse; the pointer must never "leave" its widget for the balloon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &BalloonHint::hideBalloon);

    balloons().append(this);
    QCoreApplication::instance()->installEventFilter(this);
    for (QWidget* window : QApplication::topLevelWidgets())
        showToolTipsWhenInactive(window);
}

BalloonHint::~BalloonHint()
{
    QCoreApplication::instance()->removeEventFilter(this);
    balloons().removeOne(this);
}

BalloonHint* BalloonHint::current()
{
    return balloons().isEmpty() ? nullptr : balloons().last();
}

QStringList BalloonHint::rows() const
{
    QStringList rows;
    for (const auto& layout : m_layouts) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine row = layout->lineAt(i);
            rows << layout->text().mid(row.textStart(), row.textLength());
        }
    }
    return rows;
}

void BalloonHint::setTimeout(int milliseconds)
{
    m_timeout = milliseconds;
}

void BalloonHint::setScale(qreal scale)
{
    if (scale <= 0 || scale == m_scale)
        return;
    m_scale = scale;
    QFont balloonFont(QStringLiteral("Tahoma"));
    if (scale == 1.0)
        balloonFont.setPointSize(8);
    else
        balloonFont.setPixelSize(std::max(1, scaled(11)));
    setFont(balloonFont); // lays out and places a shown balloon again
}

int BalloonHint::scaled(int designPixels) const
{
    return int(std::lround(designPixels * m_scale));
}

void BalloonHint::showBalloon(QWidget* target, const QString& text, const QPoint& globalPos)
{
    m_target = target;
    m_text = text;
    m_lines = splitLines(text);
    m_point = globalPos;
    layOutText();
    placeAt(globalPos);
    QToolTip::hideText();
    show();
    update();
    m_hideTimer.start(m_timeout);
}

void BalloonHint::hideBalloon()
{
    m_hideTimer.stop();
    m_target = nullptr;
    m_text.clear();
    m_lines.clear();
    m_layouts.clear();
    m_lineCount = 0;
    hide();
}

BalloonHint::Placement BalloonHint::place(const QSize& balloonSize, const QPoint& point, const QRect& workArea,
                                          int tipInset)
{
    const int width = balloonSize.width();
    const int height = balloonSize.height();
    Placement placement;

    // The tip touches the point from outside, so the balloon never lies under the pointer's
    // hot spot as it appears, even where a window manager ignores its transparency for input.
    const int aboveTop = point.y() - height;
    const int belowTop = point.y() + 1;
    int top = aboveTop;
    if (aboveTop >= workArea.top()) {
        placement.edge = TailEdge::Bottom;
    } else if (belowTop + height - 1 <= workArea.bottom()) {
        placement.edge = TailEdge::Top;
        top = belowTop;
    } else {
        const bool moreRoomAbove = point.y() - workArea.top() >= workArea.bottom() - point.y();
        placement.edge = moreRoomAbove ? TailEdge::Bottom : TailEdge::Top;
        top = keepInside(moreRoomAbove ? aboveTop : belowTop, height, workArea.top(), workArea.bottom());
    }

    const int rightwardLeft = point.x() - tipInset;
    const int leftwardLeft = point.x() + tipInset - width + 1;
    int left = rightwardLeft;
    if (rightwardLeft + width - 1 <= workArea.right() && rightwardLeft >= workArea.left()) {
        placement.corner = TailCorner::Left;
    } else if (leftwardLeft >= workArea.left() && leftwardLeft + width - 1 <= workArea.right()) {
        placement.corner = TailCorner::Right;
        left = leftwardLeft;
    } else {
        const bool moreRoomRight = workArea.right() - point.x() >= point.x() - workArea.left();
        placement.corner = moreRoomRight ? TailCorner::Left : TailCorner::Right;
        left = keepInside(moreRoomRight ? rightwardLeft : leftwardLeft, width, workArea.left(), workArea.right());
    }

    placement.rect = QRect(left, top, width, height);
    return placement;
}

QStringList BalloonHint::splitLines(const QString& text)
{
    QString breaks = text;
    breaks.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    breaks.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = breaks.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList BalloonHint::shownLines(const QStringList& lines)
{
    const QString ellipsis(QChar(0x2026));
    QStringList shown;
    for (const QString& line : lines) {
        if (shown.size() == MaxLines - 1 && lines.size() > MaxLines) {
            shown << ellipsis;
            break;
        }
        if (line.size() <= MaxLineLength) {
            shown << line;
            continue;
        }
        qsizetype keep = MaxLineLength - 1;
        if (line.at(keep - 1).isHighSurrogate())
            --keep;
        shown << line.left(keep) + ellipsis;
    }
    return shown;
}

void BalloonHint::showToolTipsWhenInactive(QWidget* window)
{
    // Qt asks a widget for its tool tip only while its window is the active one, unless the
    // window says otherwise: a wall board that nobody clicks is never active.
    if (window != this && window->isWindow())
        window->setAttribute(Qt::WA_AlwaysShowToolTips);
}

bool BalloonHint::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        if (auto* widget = qobject_cast<QWidget*>(watched))
            showToolTipsWhenInactive(widget);
        break;
    case QEvent::ToolTip:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != this && current() == this)
            return answerToolTip(widget, static_cast<QHelpEvent*>(event));
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        if (watched == m_target)
            hideBalloon();
        break;
    case QEvent::ToolTipChange:
        if (watched == m_target)
            rereadTarget();
        break;
    case QEvent::DynamicPropertyChange:
        if (watched == m_target && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "showHint")
            rereadTarget();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        if (m_target)
            hideBalloon();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Always swallows the request, so that Qt never shows its own tip. Like Qt, a widget without
// a tool tip leaves the request to its parent: the event is ignored and goes up the chain.
bool BalloonHint::answerToolTip(QWidget* widget, QHelpEvent* event)
{
    const QString tip = widget->toolTip();
    if (tip.isEmpty()) {
        event->ignore();
        return true;
    }
    event->accept();
    if (!hintAllowed(widget)) {
        hideBalloon();
        return true;
    }
    // A pointer moving about the same widget keeps the balloon where it first appeared.
    if (widget == m_target && tip == m_text && isVisible())
        return true;
    showBalloon(widget, tip, event->globalPos());
    return true;
}

void BalloonHint::rereadTarget()
{
    const QString tip = m_target->toolTip();
    if (tip.isEmpty() || !hintAllowed(m_target)) {
        hideBalloon();
        return;
    }
    if (tip != m_text)
        showBalloon(m_target, tip, m_point);
}

void BalloonHint::layOutText()
{
    m_layouts.clear();
    const bool whole = hintLinesWhole(m_target);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(whole ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A whole line widens the balloon up to what the work area leaves beside the padding, and
    // past that is cut to end in "…".
    const QRect workArea = workAreaAt(m_point);
    const qreal widest = workArea.isValid() ? std::max(1, workArea.width() - 2 * scaled(paddingX)) : QWIDGETSIZE_MAX;
    const QFontMetricsF metrics(font());
    const LineBox box = lineBox(font());
    int y = 0;
    qreal width = 0;
    int count = 0;
    for (QString line : shownLines(m_lines)) {
        if (whole) {
            // Qt's layout breaks a line at these whatever its wrap mode.
            line.replace(QChar::LineSeparator, QLatin1Char(' '));
            line.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
        }
        auto layout = std::make_unique<QTextLayout>(line, font(), this);
        layout->setTextOption(option);
        auto layOut = [&] {
            layout->beginLayout();
            int rows = 0;
            for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
                row.setLineWidth(whole ? widest : scaled(WrapWidth));
                // Each row's baseline where the font's line puts it.
                row.setPosition(QPointF(0, y + rows * box.height + box.ascent - row.ascent()));
                ++rows;
            }
            layout->endLayout();
            return rows;
        };
        int rows = layOut();
        auto tooWide = [&] {
            return whole && rows == 1 && layout->lineAt(0).naturalTextWidth() > widest;
        };
        // The metrics' width of an elided text may differ from the layout's by a fraction.
        for (qreal room = widest; tooWide() && room > 0; room -= 1) {
            layout->setText(metrics.elidedText(line, Qt::ElideRight, room));
            rows = layOut();
        }
        for (int i = 0; i < layout->lineCount(); ++i)
            width = std::max(width, layout->lineAt(i).naturalTextWidth());
        y += rows * box.height;
        count += rows;
        m_layouts.push_back(std::move(layout));
    }
    m_lineCount = count;
    m_textSize = QSize(int(std::ceil(width)), y);
}

QRect BalloonHint::workAreaAt(const QPoint& globalPos) const
{
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen && m_target)
        screen = m_target->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void BalloonHint::placeAt(const QPoint& globalPos)
{
    m_point = globalPos;
    const QSize size(std::max(scaled(MinimumWidth), m_textSize.width() + 2 * scaled(paddingX)),
                     m_textSize.height() + 2 * scaled(paddingY) + scaled(TailHeight));
    const QRect workArea = workAreaAt(globalPos);
    m_placement = place(size, globalPos, workArea.isValid() ? workArea : QRect(globalPos, size), scaled(TipInset));
    setGeometry(m_placement.rect);
    // The tail may have moved to another corner with the size unchanged.
    updateMask();
}

QRectF BalloonHint::bodyRect() const
{
    const qreal top = m_placement.edge == TailEdge::Top ? scaled(TailHeight) : 0;
    return QRectF(0, top, width(), height() - scaled(TailHeight)).adjusted(0.5, 0.5, -0.5, -0.5);
}

QPainterPath BalloonHint::outlinePath() const
{
    const QRectF body = bodyRect();
    const bool tailDown = m_placement.edge == TailEdge::Bottom;
    const bool tailLeft = m_placement.corner == TailCorner::Left;

    // The tip lies next to the point's pixel; one side of the tail stands upright over it.
    const qreal tipX = tailLeft ? scaled(TipInset) + 0.5 : width() - scaled(TipInset) - 0.5;
    const qreal tipY = tailDown ? height() - 0.5 : 0.5;
    const qreal baseY = tailDown ? body.bottom() - 1 : body.top() + 1;
    const qreal base = tailBase * m_scale;
    const qreal baseFar = tailLeft ? tipX + base : tipX - base;
    QPainterPath tail;
    tail.moveTo(tipX, tipY);
    tail.lineTo(tipX, baseY);
    tail.lineTo(baseFar, baseY);
    tail.closeSubpath();

    QPainterPath outline;
    outline.addRoundedRect(body, cornerRadius * m_scale, cornerRadius * m_scale);
    return outline.united(tail);
}

void BalloonHint::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void BalloonHint::updateMask()
{
    // Without a compositing window manager (a bare X server on a wall-screen PC) the
    // translucent corners would show black: the mask cuts the window to the balloon's shape.
    // Qt makes no region of a polygon over 100,000 px tall (an empty mask, and its edge table
    // leaked): the bounded layout keeps the balloon far below that.
    QPainterPathStroker stroker;
    stroker.setWidth(2);
    const QPainterPath outline = outlinePath();
    setMask(QRegion(outline.united(stroker.createStroke(outline)).toFillPolygon().toPolygon()));
}

void BalloonHint::paintEvent(QPaintEvent*)
{
    const QRectF body = bodyRect();
    const QPainterPath outline = outlinePath();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Shadow), 1));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawPath(outline);

    painter.setPen(palette().color(QPalette::ToolTipText));
    const QPointF textOrigin(std::floor(body.left()) + scaled(paddingX), std::floor(body.top()) + scaled(paddingY));
    for (const auto& layout : m_layouts)
        layout->draw(&painter, textOrigin);
}

void BalloonHint::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && m_target) {
        layOutText();
        placeAt(m_point);
        update();
    }
    QWidget::changeEvent(event);
}
