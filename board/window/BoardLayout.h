#pragma once

#include "SlotTable.h"

#include <QRect>
#include <QSize>
#include <array>

// Where everything of the board window goes, for one client size. The designed layout is
// in pixels at 96 DPI and only the slot area follows the window's height; the wall layout
// fills the window: one scale turns the legend's and the clock's design coordinates into
// window coordinates, and the slot grid takes the whole height and the width to the right
// of the legend, the clock standing under the legend.
class BoardLayout
{
public:
    static constexpr QSize DesignClientSize{1370, 513};
    static constexpr int Panel1DesignWidth = 962;
    static constexpr int RowPanelDesignHeight = 67;
    static constexpr QSize SlotDesignSize{64, 65};
    static constexpr int WideSlotDesignWidth = 66;
    // The legend's frame, and the legend column it stands in on a wall screen.
    static constexpr QRect Shape1DesignRect{2, 3, 268, 146};
    // The legend's title, and each of its rows as designed: the status's picture, its
    // counter and its text, in the order of slotStatuses (the free bays last).
    static constexpr QRect Label1DesignRect{8, 8, 131, 13};
    struct LegendRow
    {
        QRect picture;
        QRect counter;
        QRect text;
    };
    static constexpr std::array<LegendRow, 4> LegendDesignRows = {{
        {{3, 28, 35, 35}, {39, 39, 21, 13}, {63, 39, 57, 13}},
        {{3, 58, 35, 35}, {39, 69, 21, 13}, {63, 69, 199, 13}},
        {{3, 88, 35, 35}, {39, 97, 21, 13}, {63, 97, 125, 13}},
        {{3, 116, 35, 35}, {39, 126, 21, 13}, {63, 126, 28, 13}},
    }};
    // The hover pictures' holders, never shown.
    static constexpr QRect HoverPictureDesignRect{0, 0, 35, 35};
    static constexpr int WallLegendDesignWidth = 278;
    // The legend's car pictures are drawn this size, so that they fit their 35 x 35 boxes,
    // 30 pixels apart, mirrors and all, and the lowest stays inside the frame.
    static constexpr int LegendCarDesignPixels = 28;

    // The designed layout in a client area of `clientSize`.
    static BoardLayout design(QSize clientSize);
    // The wall layout, filling a client area of `clientSize`.
    static BoardLayout wall(QSize clientSize);

    // Whether a designed slot is one of the two wider ones.
    static bool isWideSlot(int row, int column) { return (row == 2 && column == 15) || (row == 3 && column == 6); }

    bool isWall() const { return m_wall; }
    // Design pixels to window pixels for the legend, the clock and their fonts.
    qreal scale() const { return m_scale; }
    // Design pixels to window pixels for what a slot draws: its pictures and its caption.
    qreal slotScale() const { return m_slotScale; }

    // A legend component's designed geometry as it stands in the window.
    QRect legendRect(const QRect& designRect) const;
    // A font's designed pixel size as the legend and the balloon draw it.
    int fontPixels(int designPixels) const;
    // The designed pixel height of a Tahoma font of `pointSize` points, at 96 DPI.
    static int designPixelHeight(int pointSize);

    QRect clock() const { return m_clock; }
    QRect panel1() const { return m_panel1; }
    // A row panel (row 1..8) in Panel1's coordinates.
    QRect rowPanel(int row) const { return m_rows[row - 1]; }
    // A slot (in slot order) in its row panel's coordinates.
    QRect slot(int slotIndex) const { return m_slots[slotIndex]; }

private:
    bool m_wall = false;
    qreal m_scale = 1.0;
    qreal m_slotScale = 1.0;
    QRect m_clock;
    QRect m_panel1;
    std::array<QRect, SlotTable::RowCount> m_rows{};
    std::array<QRect, SlotTable::SlotCount> m_slots{};
};
