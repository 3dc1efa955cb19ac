#pragma once

#include "SlotPicture.h"

#include <QString>

// What one slot button holds, as the refresh reads and writes it.
struct SlotState
{
    qint32 Tag = 0;                          // the order number the slot stands for
    QString Caption;                         // the plate, under the picture
    QString Hint;                            // the order's details, one line per CR
    bool ShowHint = false;                   // whether the balloon is shown at all
    SlotPicture Picture = SlotPicture::Free; // the picture pair (rest and hover)
    QString FontName = QStringLiteral("Tahoma");
    int FontSize = 12; // caption size in points
    bool FontBold = true;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikeOut = false;

    // The full order number behind `Tag`, so that two orders whose numbers share
    // their low 32 bits never paint each other's slot.
    qint64 OrderNumber = 0;
    // Whether a row of the last refresh stands on the slot. Any number, 0 included, is an
    // order's, so the number alone never tells a free slot.
    bool Occupied = false;
    // Whether the order on the slot is late, with the late marks on (OverdueRule).
    bool Overdue = false;

    bool operator==(const SlotState&) const = default;
};
