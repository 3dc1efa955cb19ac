#include "BoardLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Widths of the board's fixed texts in Tahoma, in ems (of its pixel size), measured from
// the font: the wall band is laid out for them. (A substitute font that is wider has its
// labels widen themselves, see TForm1::fitLabel.)
// "RYH6B81" is 4.09 ems; plates of wider letters shrink to their slot.
constexpr qreal PlateEms = 4.1;
// "EM ABERTO", "AGUARDANDO APROVAÇÃO DO CLIENTE", "AGUARDANDO RETIRADA", "LIVRE".
constexpr std::array<qreal, 4> LegendTextEms = {5.26, 18.2, 11.42, 2.65};
constexpr qreal TitleEms = 12.21;  // "VISÃO GERAL DO PÁTIO", bold
constexpr qreal CounterEms = 1.91; // three digits, bold
constexpr qreal MarkEms = 16.16;   // "SEM ATUALIZAÇÃO DESDE 00:00:00", the longer of the mark's texts
// A line of capitals with their accents (À, Ã) and the descent under them, in ems; and
// the descent alone.
constexpr qreal AccentedLineEms = 1.25;
constexpr qreal DescentEms = 0.21;
// A caption's line box, in ems, a pixel rounded up.
constexpr qreal CaptionLineEms = 1.0;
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

int ems(qreal width, int pixels)
{
    return int(std::ceil(width * pixels)) + 2;
}

} // namespace

BoardLayout BoardLayout::design(QSize clientSize)
{
    BoardLayout layout;
    layout.m_clock = ClockDesignRect;
    // Aligned to the right edge, as high as the client area.
    layout.m_panel1 = QRect(clientSize.width() - Panel1DesignWidth, 0, Panel1DesignWidth, clientSize.height());
    for (int row = 1; row <= SlotTable::RowCount; ++row)
        layout.m_rows[row - 1] =
            QRect(1, 1 + (row - 1) * RowPanelDesignHeight, Panel1DesignWidth - 2, RowPanelDesignHeight);
    for (int i = 0; i < SlotTable::SlotCount; ++i) {
        const int row = SlotTable::row(i);
        const int column = SlotTable::column(i);
        const auto edges = designColumnEdges(row);
        layout.m_slots[i] = QRect(edges[column], 1, edges[column + 1] - edges[column], SlotDesignSize.height());
    }
    return layout;
}

BoardLayout BoardLayout::wall(QSize clientSize)
{
    BoardLayout layout;
    layout.m_wall = true;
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
    // The caption's margins follow the slot's width, 2 of 64 as designed (TSlotButton).
    const int captionWidth = narrowest - 2 * int(std::lround(2.0 * narrowest / SlotDesignSize.width()));
    int caption = std::max(1, int(captionWidth / PlateEms));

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
    // 48-pixel picture area, the caption and a 1-pixel margin. It keeps its proportions, and
    // its width stays inside the narrowest slot.
    const int captionLine = int(std::ceil(caption * CaptionLineEms)) + 1;
    const qreal byCaption = qreal(slotHeight - captionLine) / (SlotPictureAreaTop + SlotPictureAreaHeight + 1);
    const qreal byWidth = qreal(narrowest - 2) / SlotPictureAreaHeight;
    // A whole number of pixels for the car, so that the picture drawn for it fills its area.
    const qreal scale = std::floor(std::min(byCaption, byWidth) * SlotPictureAreaHeight) / SlotPictureAreaHeight;
    layout.m_slotScale = std::max(scale, 0.1);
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

    // Line 1: the title on the left, the mark on the right; line 2: the legend's rows.
    const int line1 = int(std::ceil(AccentedLineEms * std::max(m_titlePixels, m_markPixels)));
    const int line2 = std::max({m_legendCarPixels, int(std::ceil(AccentedLineEms * m_textPixels)),
                                int(std::ceil((1 + DescentEms) * m_counterPixels))});
    const int top1 = edge + pad / 2;
    const int top2 = top1 + line1 + pad / 2;
    const int frameBottom = top2 + line2 + pad / 2;
    m_bandHeight = frameBottom + edge;

    // The clock on the right, as high as the frame.
    const int clockSide = frameBottom - edge;
    m_clock = QRect(width - edge - clockSide, edge, clockSide, clockSide);
    m_frame = QRect(edge, edge, std::max(1, m_clock.left() - pad - edge), frameBottom - edge);
    const int left = m_frame.left() + pad;
    const int right = m_frame.right() - pad;

    m_title = QRect(left, top1, ems(TitleEms, m_titlePixels), line1);
    const int markWidth = ems(MarkEms, m_markPixels);
    m_mark = QRect(right - markWidth + 1, top1, markWidth, line1);

    // The rows share the width: a car, its count (right-aligned, three digits' room) and its
    // text, the same room between each row and the next. Count and text stand on one baseline.
    const int carGap = scaled(BandCarGap, u);
    const int counterGap = scaled(BandCounterGap, u);
    const int counterWidth = ems(CounterEms, m_counterPixels);
    const int textDrop = int(std::lround(DescentEms * (m_counterPixels - m_textPixels)));
    int needed = 0;
    for (qreal text : LegendTextEms)
        needed += m_legendCarPixels + carGap + counterWidth + counterGap + ems(text, m_textPixels);
    const int between = std::max(0, (right - left + 1 - needed) / int(LegendTextEms.size() - 1));
    int x = left;
    for (std::size_t i = 0; i < m_legendRows.size(); ++i) {
        LegendRow& row = m_legendRows[i];
        row.picture = QRect(x, top2 + (line2 - m_legendCarPixels) / 2, m_legendCarPixels, m_legendCarPixels);
        x += m_legendCarPixels + carGap;
        row.counter = QRect(x, top2, counterWidth, line2);
        x += counterWidth + counterGap;
        row.text = QRect(x, top2, ems(LegendTextEms[i], m_textPixels), line2 - textDrop);
        x += row.text.width() + between;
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
