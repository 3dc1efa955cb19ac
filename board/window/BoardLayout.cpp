#include "BoardLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr QRect ClockDesignRect{272, 8, 130, 130};
// On a wall screen the clock stands under the legend, as wide as its frame.
constexpr int WallClockDesignTop = 155;
constexpr int WallGapDesign = 6;
// The least height, in design pixels, that the wall legend column needs: the frame, the
// gap and a clock as wide as the frame.
constexpr int WallLegendDesignHeight = WallClockDesignTop + 268 + WallGapDesign;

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

int scaled(int designPixels, qreal scale)
{
    return int(std::lround(designPixels * scale));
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
    // The legend column and the slot grid at the same scale across, as designed side by
    // side; a very wide and low window is held back by the legend column's height.
    layout.m_scale =
        std::min(qreal(width) / (WallLegendDesignWidth + Panel1DesignWidth), qreal(height) / WallLegendDesignHeight);
    const qreal s = layout.m_scale;

    // The clock as wide as the legend's frame, centred in the height left under it.
    const QRect frame = layout.legendRect(Shape1DesignRect);
    const int below = scaled(WallClockDesignTop, s);
    const int room = std::max(0, height - below - scaled(WallGapDesign, s));
    const int clockSide = std::min(frame.width(), room);
    layout.m_clock =
        QRect(frame.left() + (frame.width() - clockSide) / 2, below + (room - clockSide) / 2, clockSide, clockSide);

    const int gridLeft = std::min(scaled(WallLegendDesignWidth, s), width - 1);
    layout.m_panel1 = QRect(gridLeft, 0, width - gridLeft, height);

    // Eight equal rows inside Panel1's 1-pixel border, each row's slots inside its own.
    const int rowsHeight = std::max(layout.m_panel1.height() - 2, SlotTable::RowCount);
    const int rowWidth = std::max(layout.m_panel1.width() - 2, 2);
    const int slotsWidth = rowWidth - 2;
    auto rowTop = [rowsHeight](int index) {
        return 1 + int(std::lround(qreal(index) * rowsHeight / SlotTable::RowCount));
    };
    for (int row = 1; row <= SlotTable::RowCount; ++row)
        layout.m_rows[row - 1] = QRect(1, rowTop(row - 1), rowWidth, rowTop(row) - rowTop(row - 1));

    qreal slotScale = qreal(layout.m_rows[0].height() - 2) / SlotDesignSize.height();
    for (int i = 0; i < SlotTable::SlotCount; ++i) {
        const int row = SlotTable::row(i);
        const int column = SlotTable::column(i);
        const auto edges = designColumnEdges(row);
        // The row's slots share its width in their designed proportions.
        const qreal across = qreal(slotsWidth) / (edges[SlotTable::ColumnCount + 1] - edges[1]);
        auto edge = [&](int c) {
            return 1 + int(std::lround((edges[c] - edges[1]) * across));
        };
        const QRect rowRect = layout.m_rows[row - 1];
        layout.m_slots[i] = QRect(edge(column), 1, edge(column + 1) - edge(column), rowRect.height() - 2);
        slotScale = std::min({slotScale, across, qreal(rowRect.height() - 2) / SlotDesignSize.height()});
    }
    // What a slot draws keeps its proportions, at the size the tighter direction allows.
    layout.m_slotScale = std::max(slotScale, 0.1);
    return layout;
}

QRect BoardLayout::legendRect(const QRect& designRect) const
{
    if (!m_wall)
        return designRect;
    // Edges, not sizes, are rounded, so that neighbours stay neighbours.
    const int left = scaled(designRect.left(), m_scale);
    const int top = scaled(designRect.top(), m_scale);
    const int right = scaled(designRect.left() + designRect.width(), m_scale);
    const int bottom = scaled(designRect.top() + designRect.height(), m_scale);
    return QRect(left, top, right - left, bottom - top);
}

int BoardLayout::fontPixels(int designPixels) const
{
    return std::max(1, scaled(designPixels, m_scale));
}

int BoardLayout::designPixelHeight(int pointSize)
{
    return int(std::lround(pointSize * 96.0 / 72.0));
}
