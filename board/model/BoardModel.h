#pragma once

#include "BoardCounters.h"
#include "SlotState.h"
#include "SlotTable.h"

#include <QLocale>
#include <array>

class OrderCursor;

// The board's 120 slots in slot order and its counters, and the refresh that turns
// the open-order query's rows into them. Knows nothing of widgets.
class BoardModel
{
public:
    static constexpr int SlotCount = SlotTable::SlotCount;
    // The yard's bays: the free count is taken from these, not from the 120 slots.
    static constexpr int YardBays = 105;

    using Slots = std::array<SlotState, SlotCount>;

    // Every slot with its design number as order number and three-digit caption, and
    // the caption font at 12 pt bold; counters "000".
    BoardModel();

    const Slots& slotStates() const { return m_slots; }
    const SlotState& slot(int slotIndex) const { return m_slots[slotIndex]; }
    const BoardCounters& counters() const { return m_counters; }

    // The regional settings for amounts; the user's own unless set.
    void setLocale(const QLocale& locale) { m_locale = locale; }

    // Turns a slot free: grey pictures, no hint, caption font 8 pt plain. Keeps its
    // order number, caption, ShowHint and font name.
    static void resetSlot(SlotState& slot);

    // The window's creation step: resets every slot whose order number is not 0.
    void resetNumberedSlots();

    // One whole refresh: closes the query, gives it the statement, opens it and lays
    // its rows on the board. If opening throws, the board is left as it was.
    void refresh(OrderCursor& qryOS);

    // Lays the rows of an opened query on the board: the numbering pass, the painting
    // pass and the counters.
    void applyRows(OrderCursor& qryOS);

private:
    void numberSlots(OrderCursor& qryOS);
    void paintSlots(OrderCursor& qryOS);

    Slots m_slots;
    BoardCounters m_counters;
    QLocale m_locale = QLocale::system();
};
