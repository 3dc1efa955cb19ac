#include "BoardLayout.h"

#include "BoardTexts.h"
#include "TahomaFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace {

// The wall band is laid out for the board's fixed texts (BoardTexts), as the system's own
// font engine draws them in Tahoma: FreeType's advances are fractional, GDI's hinted ones
// are whole pixels and up to a few per cent wider at small sizes, and its line is taller
// (Windows' ascent); no em ratio holds for both.
const char* const PlateText = "RYH6B81"; // a seven-character plate; plates of wider letters shrink to their slot

QFont tahomaPixels(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(std::max(1, pixels));
    font.setBold(bold);
    return font;
}

// The widest digit of a font: whole-pixel advances need not keep its figures all one width.
QChar widestDigit(const QFontMetrics& metrics)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    return widest;
}

QString withDigits(QString shown, QChar digit)
{
    for (QChar& c : shown)
        if (c.isDigit())
            c = digit;
    return shown;
}

// A label's width for `text`: its advance and a pixel either side.
int textWidth(const QString& text, const QFont& font)
{
    return QFontMetrics(font).horizontalAdvance(text) + 2;
}

// Heights are measured at a font's own size, which the font engine rounds to whole pixels,
// and at this large size, in proportion: the larger of the two holds what is drawn, and the
// band and the slots grow as a whole with the screen.
constexpr int LargePixels = 200;

template <typename Measure> int proportionalHeight(int pixels, bool bold, Measure measure)
{
    const qreal large = measure(tahomaPixels(LargePixels, bold));
    return std::max(int(measure(tahomaPixels(pixels, bold))), int(std::ceil(large * pixels / LargePixels)));
}

// The height a label needs for `text` standing on its bottom edge, as the legend's labels
// draw it: the font's line, and the ink of the accents where they rise above it, as high as
// the window system's ascent, which Windows' hinted accents on capitals reach.
int textHeight(const QString& text, int pixels, bool bold = false)
{
    return proportionalHeight(pixels, bold, [&text](const QFont& font) {
        const QFontMetrics metrics(font);
        const QRect ink = metrics.boundingRect(text);
        return std::max(
            {metrics.height(), metrics.descent() - ink.top(), ink.height(), metrics.descent() + windowsAscent(font)});
    });
}

// The height of a caption's line: the font's line spacing, never less than the line box a
// slot draws (TSlotButton).
int captionLineHeight(int pixels)
{
    return proportionalHeight(pixels, false, [](const QFont& font) {
        const QFontMetrics metrics(font);
        return std::max(metrics.height(), metrics.lineSpacing());
    });
}

// The pixel size at which `text` fits `room`: as the font's outline widths give it, smaller
// where whole-pixel advances make the text wider. A size that hinting happens to make
// narrower is not taken: other plates of as many letters would not fit at it.
int fittingPixels(const QString& text, int room)
{
    const qreal perPixel = QFontMetricsF(tahomaPixels(LargePixels)).horizontalAdvance(text) / LargePixels;
    int pixels = std::max(1, int(room / std::max(perPixel, 0.01)));
    while (pixels > 1 && QFontMetrics(tahomaPixels(pixels)).horizontalAdvance(text) > room)
        --pixels;
    return pixels;
}

// At most this share of a wall slot's height goes to its caption: the rest is the car's.
constexpr qreal CaptionHeightShare = 0.25;

// A slot's designed picture area, as TSlotButton draws it: a 1-pixel margin, then 48 pixels.
constexpr int SlotPictureAreaTop = 1;
constexpr int SlotPictureAreaHeight = 48;

// The wall band's design sizes, in the band's design pixels.
constexpr int BandEdge = 2;
constexpr int BandPad = 4;
constexpr int BandTitlePixels = 16;
constexpr int BandCounterPixels = 30;
constexpr int BandTextPixels = 16;
constexpr int BandCarPixels = 36;
constexpr int BandCarGap = 4;
constexpr int BandCounterGap = 6;

// The designed x of each column's left edge inside its row panel (index 1..15), and the
// right edge of column 15 at index 16.
std::array<int, SlotTable::ColumnCount + 2> designColumnEdges(int row)
{
    std::array<int, SlotTable::ColumnCount + 2> edges{};
    edges[1] = 1;
    for (int column = 1; column <= SlotTable::ColumnCount; ++column)
        edges[column + 1] =
            edges[column] + (BoardLayout::isWideSlot(row, column) ? BoardLayout::WideSlotDesignWidth
                                                                  : BoardLayout::SlotDesignSize.width());
    return edges;
}

int scaled(qreal designPixels, qreal scale)
{
    return int(std::lround(designPixels * scale));
}

} // namespace

qreal BoardLayout::designFit(QSize clientSize)
{
    if (clientSize.width() < 1 || clientSize.height() < 1)
        return 1.0;
    const qreal fit = std::min({1.0, qreal(clientSize.width()) / DesignClientSize.width(),
                                qreal(clientSize.height()) / DesignClientSize.height()});
    // A window a few pixels short of the design (1366 pixels wide) keeps the design's pixels,
    // as it always did: the last four pixels of the grid stay off its right edge.
    return fit >= 0.99 ? 1.0 : fit;
}

BoardLayout BoardLayout::design(QSize clientSize, bool overdue)
{
    BoardLayout layout;
    layout.m_overdue = overdue;
    const QRect frameDesign = overdue ? Shape1OverdueDesignRect : Shape1DesignRect;
    const qreal s = designFit(clientSize);
    if (s == 1.0) {
        layout.m_frame = frameDesign;
        if (overdue)
            layout.m_legendRows[OverdueRow] = OverdueDesignRow;
        layout.m_clock = ClockDesignRect;
        // Aligned to the right edge, as high as the client area.
        layout.m_panel1 = QRect(clientSize.width() - Panel1DesignWidth, 0, Panel1DesignWidth, clientSize.height());
        for (int row = 1; row <= SlotTable::RowCount; ++row)
            layout.m_rows[row - 1] =
                QRect(1, 1 + (row - 1) * RowPanelDesignHeight, Panel1DesignWidth - 2, RowPanelDesignHeight);
        for (int i = 0; i < SlotTable::SlotCount; ++i) {
            const auto edges = designColumnEdges(SlotTable::row(i));
            const int column = SlotTable::column(i);
            layout.m_slots[i] = QRect(edges[column], 1, edges[column + 1] - edges[column], SlotDesignSize.height());
        }
        return layout;
    }
    layout.m_scale = s;
    layout.m_slotScale = s;
    layout.m_balloonScale = s;
    // Edges are scaled, not sizes: parts that touch as designed touch at every scale.
    auto edge = [s](int designPixels) {
        return scaled(designPixels, s);
    };
    auto rect = [&edge](QRect designRect) {
        return QRect(QPoint(edge(designRect.left()), edge(designRect.top())),
                     QPoint(edge(designRect.right() + 1) - 1, edge(designRect.bottom() + 1) - 1));
    };
    // The clock stays round.
    layout.m_clock = QRect(edge(ClockDesignRect.left()), edge(ClockDesignRect.top()), edge(ClockDesignRect.width()),
                           edge(ClockDesignRect.height()));
    layout.m_frame = rect(frameDesign);
    layout.m_title = rect(Label1DesignRect);
    for (std::size_t i = 0; i < LegendDesignRows.size(); ++i)
        layout.m_legendRows[i] = {rect(LegendDesignRows[i].picture), rect(LegendDesignRows[i].counter),
                                  rect(LegendDesignRows[i].text)};
    if (overdue)
        layout.m_legendRows[OverdueRow] = {rect(OverdueDesignRow.picture), rect(OverdueDesignRow.counter),
                                           rect(OverdueDesignRow.text)};
    layout.m_legendCarPixels = std::max(1, edge(LegendCarDesignPixels));
    const int legendFont = std::max(1, edge(designPixelHeight(8)));
    layout.m_titlePixels = legendFont;
    layout.m_counterPixels = legendFont;
    layout.m_textPixels = legendFont;
    // Aligned to the right edge, as high as the client area.
    const int panelWidth = edge(Panel1DesignWidth);
    layout.m_panel1 = QRect(clientSize.width() - panelWidth, 0, panelWidth, clientSize.height());
    for (int row = 1; row <= SlotTable::RowCount; ++row) {
        const int top = 1 + edge((row - 1) * RowPanelDesignHeight);
        layout.m_rows[row - 1] = QRect(1, top, panelWidth - 2, 1 + edge(row * RowPanelDesignHeight) - top);
    }
    for (int i = 0; i < SlotTable::SlotCount; ++i) {
        const std::array<int, SlotTable::ColumnCount + 2> edges = designColumnEdges(SlotTable::row(i));
        const int column = SlotTable::column(i);
        const int left = 1 + scaled(edges[column] - 1, s);
        int right = 1 + scaled(edges[column + 1] - 1, s);
        // Rounded, the last slot would reach a pixel past where the design's does, at the
        // row's right edge (and two past it in the rows with a wide slot).
        if (column == SlotTable::ColumnCount)
            right = std::min(right, edges[column + 1] - (Panel1DesignWidth - 1) + panelWidth - 1);
        layout.m_slots[i] = QRect(left, 1, right - left, scaled(SlotDesignSize.height(), s));
    }
    return layout;
}

BoardLayout BoardLayout::wall(QSize clientSize, bool overdue)
{
    BoardLayout layout;
    layout.m_wall = true;
    layout.m_overdue = overdue;
    const int width = std::max(clientSize.width(), 1);
    const int height = std::max(clientSize.height(), 1);
    // The band follows the width; a very wide and low window is held back by its height.
    layout.m_scale = std::min(qreal(width) / WallDesignWidth, qreal(height) / WallDesignHeight);

    // The columns do not depend on the band: the grid takes the whole width, inside Panel1's
    // and each row panel's 1-pixel borders, the row's slots in their designed proportions.
    const int rowWidth = std::max(width - 2, 2);
    const int slotsWidth = rowWidth - 2;
    std::array<std::array<int, SlotTable::ColumnCount + 2>, SlotTable::RowCount> columnEdges{};
    int narrowest = slotsWidth;
    for (int row = 1; row <= SlotTable::RowCount; ++row) {
        const auto edges = designColumnEdges(row);
        const qreal across = qreal(slotsWidth) / (edges[SlotTable::ColumnCount + 1] - edges[1]);
        for (int c = 1; c <= SlotTable::ColumnCount + 1; ++c)
            columnEdges[row - 1][c] = 1 + int(std::lround((edges[c] - edges[1]) * across));
        for (int c = 1; c <= SlotTable::ColumnCount; ++c)
            narrowest = std::min(narrowest, columnEdges[row - 1][c + 1] - columnEdges[row - 1][c]);
    }
    // The caption's margins follow the slot's width, 2 of 64 as designed (TSlotButton): the
    // room they leave is not always least in the narrowest slot.
    int captionWidth = slotsWidth;
    for (const auto& edges : columnEdges)
        for (int c = 1; c <= SlotTable::ColumnCount; ++c) {
            const int slotWidth = edges[c + 1] - edges[c];
            captionWidth =
                std::min(captionWidth, slotWidth - 2 * int(std::lround(2.0 * slotWidth / SlotDesignSize.width())));
        }
    int caption = fittingPixels(QString::fromLatin1(PlateText), std::max(1, captionWidth));

    // The band is as high as its two lines; the rows share what is left.
    auto placeGrid = [&](int captionPixels) {
        layout.placeBand(width, captionPixels);
        const int top = std::min(layout.m_bandHeight, height - 1);
        layout.m_panel1 = QRect(0, top, width, height - top);
        const int rowsHeight = std::max(layout.m_panel1.height() - 2, SlotTable::RowCount);
        auto rowTop = [rowsHeight](int index) {
            return 1 + int(std::lround(qreal(index) * rowsHeight / SlotTable::RowCount));
        };
        int lowest = rowsHeight;
        for (int row = 1; row <= SlotTable::RowCount; ++row) {
            layout.m_rows[row - 1] = QRect(1, rowTop(row - 1), rowWidth, rowTop(row) - rowTop(row - 1));
            lowest = std::min(lowest, layout.m_rows[row - 1].height() - 2);
        }
        return std::max(lowest, 1);
    };
    int slotHeight = placeGrid(caption);
    // In low slots the caption gives way to the car; the band shrinks with the mark.
    const int byHeight = std::max(1, int(slotHeight * CaptionHeightShare));
    if (byHeight < caption) {
        caption = byHeight;
        slotHeight = placeGrid(caption);
    }
    layout.m_captionPixels = caption;

    for (int i = 0; i < SlotTable::SlotCount; ++i) {
        const auto& edges = columnEdges[SlotTable::row(i) - 1];
        const int column = SlotTable::column(i);
        const QRect rowRect = layout.m_rows[SlotTable::row(i) - 1];
        layout.m_slots[i] = QRect(edges[column], 1, edges[column + 1] - edges[column], rowRect.height() - 2);
    }
    // The car takes the height the caption leaves: the designed slot is a 1-pixel margin, the
    // 48-pixel picture area, the caption's line and a 1-pixel margin, a pixel added for their
    // rounding. The car keeps its proportions, and its width stays inside the narrowest slot.
    const int captionLine = captionLineHeight(caption) + 1;
    const qreal byCaption = qreal(slotHeight - captionLine) / (SlotPictureAreaTop + SlotPictureAreaHeight + 1);
    const qreal byWidth = qreal(narrowest - 2) / SlotPictureAreaHeight;
    // A whole number of pixels for the car, so that the picture drawn for it fills its area.
    const qreal scale = std::floor(std::min(byCaption, byWidth) * SlotPictureAreaHeight) / SlotPictureAreaHeight;
    layout.m_slotScale = std::max(scale, 0.1);
    // The balloon grows with the slots: as the car would with a caption line one em high, the
    // caption's size, whatever more the font's line spacing takes from the car.
    const qreal byEm = qreal(slotHeight - caption - 1) / (SlotPictureAreaTop + SlotPictureAreaHeight + 1);
    layout.m_balloonScale = std::max(std::min(byEm, byWidth), 0.1);
    return layout;
}

void BoardLayout::placeBand(int width, int markPixels)
{
    const qreal u = m_scale;
    const int edge = std::max(1, scaled(BandEdge, u));
    const int pad = std::max(2, scaled(BandPad, u));
    m_titlePixels = std::max(1, scaled(BandTitlePixels, u));
    m_counterPixels = std::max(1, scaled(BandCounterPixels, u));
    m_textPixels = std::max(1, scaled(BandTextPixels, u));
    m_markPixels = markPixels;
    m_legendCarPixels = std::max(1, scaled(BandCarPixels, u));

    const QFont titleFont = tahomaPixels(m_titlePixels, true);
    const QFont counterFont = tahomaPixels(m_counterPixels, true);
    const QFont textFont = tahomaPixels(m_textPixels);
    const QFont markFont = tahomaPixels(m_markPixels);
    const QString title = QString::fromUtf8(BoardTexts::Title);
    const QString counter(BoardTexts::CounterDigits, widestDigit(QFontMetrics(counterFont)));
    const QChar markDigit = widestDigit(QFontMetrics(markFont));
    int markWidth = 0;
    int markHeight = 0;
    // The mark's texts, the time's digits replaced by the widest.
    for (const QString& text : BoardTexts::markTexts(QTime(0, 0))) {
        markWidth = std::max(markWidth, textWidth(withDigits(text, markDigit), markFont));
        markHeight = std::max(markHeight, textHeight(withDigits(text, markDigit), m_markPixels));
    }
    // Count and text stand on one baseline: the text's label ends higher by what the count's
    // descent is deeper.
    const int textDrop = std::max(0, QFontMetrics(counterFont).descent() - QFontMetrics(textFont).descent());
    int textLine = 0;
    for (const char* text : BoardTexts::Legend)
        textLine = std::max(textLine, textHeight(QString::fromUtf8(text), m_textPixels) + textDrop);

    // Line 1: the title on the left, the mark on the right; line 2: the legend's rows. The
    // four rows take line 2's whole width: the late orders' row stands on line 1, between the
    // title and the mark, and line 1 is then as high as a row.
    const int line2 = std::max({m_legendCarPixels, textLine, textHeight(counter, m_counterPixels, true)});
    const int line1 = std::max({textHeight(title, m_titlePixels, true), markHeight, m_overdue ? line2 : 0});
    // A blank pixel at least between the frame's line and the accents over line 1.
    const int top1 = edge + std::max(2, pad / 2);
    const int top2 = top1 + line1 + pad / 2;
    const int frameBottom = top2 + line2 + pad / 2;
    m_bandHeight = frameBottom + edge;

    // The clock on the right, as high as the frame.
    const int clockSide = frameBottom - edge;
    m_clock = QRect(width - edge - clockSide, edge, clockSide, clockSide);
    m_frame = QRect(edge, edge, std::max(1, m_clock.left() - pad - edge), frameBottom - edge);
    const int left = m_frame.left() + pad;
    const int right = m_frame.right() - pad;

    m_title = QRect(left, top1, textWidth(title, titleFont), line1);
    m_mark = QRect(right - markWidth + 1, top1, markWidth, line1);

    // The rows share the width: a car, its count (right-aligned, three digits' room) and its
    // text, the same room between each row and the next.
    const int carGap = scaled(BandCarGap, u);
    const int counterGap = scaled(BandCounterGap, u);
    const int counterWidth = textWidth(counter, counterFont);
    std::array<int, BoardTexts::Legend.size()> textWidths{};
    int needed = 0;
    for (std::size_t i = 0; i < BoardTexts::Legend.size(); ++i) {
        textWidths[i] = textWidth(QString::fromUtf8(BoardTexts::Legend[i]), textFont);
        needed += m_legendCarPixels + carGap + counterWidth + counterGap + textWidths[i];
    }
    const int between = std::max(0, (right - left + 1 - needed) / int(BoardTexts::Legend.size() - 1));
    // One row from `x`: its car, count and text in a line of `lineTop` and `line`.
    auto placeRow = [&](LegendRow& row, int x, int lineTop, int line, int textWidth) {
        row.picture = QRect(x, lineTop + (line - m_legendCarPixels) / 2, m_legendCarPixels, m_legendCarPixels);
        x += m_legendCarPixels + carGap;
        row.counter = QRect(x, lineTop, counterWidth, line);
        x += counterWidth + counterGap;
        row.text = QRect(x, lineTop, textWidth, line - textDrop);
        return x + textWidth;
    };
    int x = left;
    for (std::size_t i = 0; i < BoardTexts::Legend.size(); ++i)
        x = placeRow(m_legendRows[i], x, top2, line2, textWidths[i]) + between;
    if (m_overdue) {
        // Centred in the room the title and the mark leave.
        const int overdueText = textWidth(QString::fromUtf8(BoardTexts::Overdue), textFont);
        const int rowWidth = m_legendCarPixels + carGap + counterWidth + counterGap + overdueText;
        const int roomLeft = m_title.right() + 1;
        const int room = m_mark.left() - roomLeft;
        placeRow(m_legendRows[OverdueRow], roomLeft + std::max(0, (room - rowWidth) / 2), top1, line1, overdueText);
    }
}

QRect BoardLayout::legendRect(LegendPart part, int row) const
{
    switch (part) {
    case LegendPart::Frame:
        return m_frame;
    case LegendPart::Title:
        return m_title;
    case LegendPart::Picture:
        return m_legendRows[row].picture;
    case LegendPart::Counter:
        return m_legendRows[row].counter;
    case LegendPart::Text:
        return m_legendRows[row].text;
    case LegendPart::Mark:
        return m_mark;
    }
    return {};
}

int BoardLayout::legendPixels(LegendPart part) const
{
    switch (part) {
    case LegendPart::Title:
        return m_titlePixels;
    case LegendPart::Counter:
        return m_counterPixels;
    case LegendPart::Text:
        return m_textPixels;
    case LegendPart::Mark:
        return m_markPixels;
    case LegendPart::Frame:
    case LegendPart::Picture:
        break;
    }
    return 0;
}

int BoardLayout::fontPixels(int designPixels) const
{
    return std::max(1, scaled(designPixels, m_scale));
}

int BoardLayout::designPixelHeight(int pointSize)
{
    return int(std::lround(pointSize * 96.0 / 72.0));
}
