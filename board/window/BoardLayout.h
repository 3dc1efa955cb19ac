#pragma once

#include "SlotTable.h"

#include <QRect>
#include <QSize>
#include <array>

// Where everything of the board window goes, for one client size. The designed layout is
// in pixels at 96 DPI and only the slot area follows the window's height. The wall layout
// fills the window, to be read from across a workshop: the legend, the live-or-stale mark
// and the clock stand in a band along the top, the legend's rows side by side, and the slot
// grid takes the whole width under it. Its plates are as large as the slots' width allows,
// and the car pictures fill the height their captions leave.
class BoardLayout
{
public:
    static constexpr QSize DesignClientSize{1370, 513};
    static constexpr int Panel1DesignWidth = 962;
    static constexpr int RowPanelDesignHeight = 67;
    // The client height that shows all eight rows whole, Panel1's borders included.
    static constexpr int SlotAreaDesignHeight = 8 * RowPanelDesignHeight + 2;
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
    // With the late marks on, a fifth row counts the late orders under the four, and the
    // frame grows down to hold it; on a wall screen it stands at the end of the band's row.
    static constexpr int OverdueRow = 4;
    static constexpr LegendRow OverdueDesignRow = {{3, 146, 35, 35}, {39, 156, 21, 13}, {63, 156, 59, 13}};
    static constexpr QRect Shape1OverdueDesignRect{2, 3, 268, 176};
    // The hover pictures' holders, never shown.
    static constexpr QRect HoverPictureDesignRect{0, 0, 35, 35};
    static constexpr QRect ClockDesignRect{272, 8, 130, 130};
    // The legend's car pictures are drawn this size, so that they fit their 35 x 35 boxes,
    // 30 pixels apart, mirrors and all, and the lowest stays inside the frame.
    static constexpr int LegendCarDesignPixels = 28;
    // The wall band's own design width: at this many design pixels across, one design pixel
    // of the band is one window pixel (1920 wide makes 1.548).
    static constexpr int WallDesignWidth = 1240;
    static constexpr int WallDesignHeight = 640;

    // The parts of the legend, each placed by the layout.
    enum class LegendPart
    {
        Frame,   // Shape1
        Title,   // Label1
        Picture, // a row's car
        Counter, // a row's count
        Text,    // a row's status text
        Mark,    // the live-or-stale mark; wall layout only
    };

    // The designed layout in a client area of `clientSize`: pixel for pixel where the design
    // fits, and otherwise at the largest scale that fits (designFit), in its proportions.
    // With `overdue`, the legend has the late orders' row too.
    static BoardLayout design(QSize clientSize, bool overdue = false);
    // The scale at which the design fits `clientSize`, at most 1: a screen of high DPI can
    // leave fewer device-independent pixels than the design has.
    static qreal designFit(QSize clientSize);
    // The wall layout, filling a client area of `clientSize`. The band's labels and the
    // captions are measured in Tahoma as this system's font engine draws it: call it with a
    // QGuiApplication, after ensureTahoma().
    static BoardLayout wall(QSize clientSize, bool overdue = false);

    // Whether a designed slot is one of the two wider ones.
    static bool isWideSlot(int row, int column) { return (row == 2 && column == 15) || (row == 3 && column == 6); }

    bool isWall() const { return m_wall; }
    // Whether the legend has the late orders' row (OverdueRow).
    bool hasOverdueRow() const { return m_overdue; }
    // Design pixels to window pixels for the wall band, the window's own font and margins; as
    // designed, the design's fit (1 where the design fits).
    qreal scale() const { return m_scale; }
    // A designed font's point size as the designed layout draws it, fractional where the
    // design is drawn smaller than it is.
    qreal designPoints(int pointSize) const { return pointSize * m_scale; }
    // Design pixels to window pixels for what a slot draws, its pictures and margins.
    qreal slotScale() const { return m_slotScale; }
    // Design pixels to window pixels for the balloon and, on a wall screen, the error box:
    // they grow with the slots, by as much on every system. The car gets what the caption's
    // line leaves of a slot, and that line is as tall as the font engine makes it (Windows'
    // GDI makes Tahoma's a fifth taller than FreeType does); the balloon's scale takes the
    // caption's line as one em.
    qreal balloonScale() const { return m_balloonScale; }
    // The pixel size of the slots' caption font on a wall screen: a seven-character plate
    // such as "RYH6B81" fits the narrowest slot at it. 0 as designed: the caption's 8 points.
    int captionPixels() const { return m_captionPixels; }

    // Where a part of the legend stands in the window; `row` is the row of slotStatuses for
    // a row's parts, or OverdueRow. The mark is empty as designed, the late orders' row
    // without the late marks.
    QRect legendRect(LegendPart part, int row = 0) const;
    // The pixel size of a legend part's font (11 as designed); 0 for the pictures and frame.
    int legendPixels(LegendPart part) const;
    // The size the legend's car pictures are drawn at, square.
    int legendCarPixels() const { return m_legendCarPixels; }
    // The wall band's height: the slot grid starts under it. 0 as designed.
    int bandHeight() const { return m_bandHeight; }
    // A font's designed pixel size as the window's own font draws it.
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
    void placeBand(int width, int markPixels);

    bool m_wall = false;
    bool m_overdue = false;
    qreal m_scale = 1.0;
    qreal m_slotScale = 1.0;
    qreal m_balloonScale = 1.0;
    int m_captionPixels = 0;
    int m_bandHeight = 0;
    QRect m_frame = Shape1DesignRect;
    QRect m_title = Label1DesignRect;
    QRect m_mark;
    std::array<LegendRow, 5> m_legendRows = {LegendDesignRows[0], LegendDesignRows[1], LegendDesignRows[2],
                                             LegendDesignRows[3], LegendRow{}};
    int m_titlePixels = 11;
    int m_counterPixels = 11;
    int m_textPixels = 11;
    int m_markPixels = 0;
    int m_legendCarPixels = LegendCarDesignPixels;
    QRect m_clock;
    QRect m_panel1;
    std::array<QRect, SlotTable::RowCount> m_rows{};
    std::array<QRect, SlotTable::SlotCount> m_slots{};
};
