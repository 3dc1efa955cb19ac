#pragma once

// Where each slot stands on the board. Slots are numbered 0..119 in slot order: the
// order in which the window creates them and the refresh hands out rows. Rows run
// 1..8 from the top, columns 1..15 from the left.
namespace SlotTable {

inline constexpr int RowCount = 8;
inline constexpr int ColumnCount = 15;
inline constexpr int SlotCount = RowCount * ColumnCount;

// The board row (1..8) of the slot at this place in slot order.
int row(int slotIndex);
// The board column (1..15): rows fill from right to left, and the last row fills its
// right-most column first, then columns 10 down to 1, then 14 down to 11.
int column(int slotIndex);
// The slot's design number, 15 x (row - 1) + column: its first order number and caption.
int designNumber(int slotIndex);
// The place in slot order of the slot at this row and column.
int slotIndexAt(int row, int column);

} // namespace SlotTable
