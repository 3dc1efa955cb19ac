/*
 * Converts between slot order and board position; the reverse lookup searches one row through
 * column(), so the two directions cannot drift apart.
 */
#include "SlotTable.h"

namespace SlotTable {

int row(int slotIndex)
{
    return slotIndex / ColumnCount + 1;
}

int column(int slotIndex)
{
    const int place = slotIndex % ColumnCount;
    if (row(slotIndex) < RowCount)
        return ColumnCount - place;
    if (place == 0)
        return 15;
    // Slot 106 is place 1 and gets column 10; slot 115 is place 10 and gets column 1.
    if (place <= 10)
        return 11 - place;
    return 25 - place;
}

int designNumber(int slotIndex)
{
    return ColumnCount * (row(slotIndex) - 1) + column(slotIndex);
}

int slotIndexAt(int row, int column)
{
    for (int i = (row - 1) * ColumnCount; i < row * ColumnCount; ++i) {
        if (SlotTable::column(i) == column)
            return i;
    }
    return -1;
}

} // namespace SlotTable
