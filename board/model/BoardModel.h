#pragma once

#include "BoardCounters.h"
#include "OrderFields.h"
#include "SlotState.h"
#include "SlotTable.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QLocale>
#include <array>
#include <functional>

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

    // What a slot shows under its grey car once the order on it has left. As designed, the
    // plate it last showed. On a wall screen, read from across the room, a plate left behind
    // reads as the same car in two places: there a freed slot shows its design number, as a
    // slot never used does.
    enum class FreedCaption
    {
        LastPlate,
        SlotNumber,
    };

    // Every slot with its design number as order number and three-digit caption, and
    // the caption font at 12 pt bold; counters "000".
    explicit BoardModel(FreedCaption freedCaption = FreedCaption::LastPlate);

    FreedCaption freedCaption() const { return m_freedCaption; }

    const Slots& slotStates() const { return m_slots; }
    const SlotState& slot(int slotIndex) const { return m_slots[slotIndex]; }
    const BoardCounters& counters() const { return m_counters; }

    // The regional settings for amounts; the user's own unless set.
    void setLocale(const QLocale& locale);

    // Marks the late orders (OverdueRule), counts them and adds their dates to the balloon;
    // off by default. `today` gives the local date, asked once on each refresh, so that the
    // marks follow midnight on the next one.
    void setOverdueMarks(bool on, std::function<QDate()> today = &QDate::currentDate);
    bool overdueMarks() const { return m_overdue; }

    // Turns a slot free: grey pictures, no hint, caption font 8 pt plain. Keeps its
    // order number, caption, ShowHint and font name.
    static void resetSlot(SlotState& slot);

    // The window's creation step: resets every slot whose order number is not 0.
    void resetNumberedSlots();

    // Lays the rows of an opened query on the board: the numbering pass, the painting
    // pass and the counters.
    void applyRows(OrderCursor& qryOS);

private:
    // What a painted row shows, and the row's values it was built from: an order whose values
    // did not change since the last tick is shown again from these, on whichever slot it is.
    struct RowTexts
    {
        QByteArray key; // the values, as OrderCursor::appendRowKey() gives them
        QString caption;
        QString hint;
        SlotPicture picture = SlotPicture::Free; // grey for a status that paints nothing
        bool late = false;
        bool built = false;
        quint64 tick = 0; // the last tick that showed it
    };

    void numberSlots(OrderCursor& qryOS);
    void paintSlots(OrderCursor& qryOS);
    const RowTexts& textsFor(const OrderCursor& qryOS, qint64 fullNumber);

    Slots m_slots;
    FreedCaption m_freedCaption;
    BoardCounters m_counters;
    QLocale m_locale = QLocale::system();

    QHash<qint64, RowTexts> m_texts; // by full order number
    quint64 m_tick = 0;
    int m_textsShown = 0; // the entries of m_texts this tick has shown

    bool m_overdue = false;
    std::function<QDate()> m_todayClock;
    QDate m_today; // this tick's, and the day m_texts were built on
};
