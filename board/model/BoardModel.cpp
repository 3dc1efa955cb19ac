#include "BoardModel.h"

#include "FieldText.h"
#include "NumberPatterns.h"
#include "OrderCursor.h"
#include "OverdueRule.h"

#include <algorithm>

namespace {

const QString cr = QStringLiteral("\r");

// The fields the refresh reads, by their index in the field list.
struct RowFields
{
    int numped = orderFieldIndex(QStringLiteral("numped"));
    int placa = orderFieldIndex(QStringLiteral("placa"));
    int status = orderFieldIndex(QStringLiteral("status"));
    int cliente = orderFieldIndex(QStringLiteral("cliente"));
    int marca = orderFieldIndex(QStringLiteral("marca"));
    int modelo = orderFieldIndex(QStringLiteral("modelo"));
    int vlliquido = orderFieldIndex(QStringLiteral("vlliquido"));
    int dtprevisao = orderFieldIndex(QStringLiteral("dtprevisao"));
    int dtpedido = orderFieldIndex(QStringLiteral("dtpedido"));
    // Every field a slot's texts are built from; with the late marks, the two dates too.
    std::array<int, 7> key = {numped, placa, status, cliente, marca, modelo, vlliquido};
    std::array<int, 9> overdueKey = {numped, placa, status, cliente, marca, modelo, vlliquido, dtprevisao, dtpedido};
};

const RowFields& fields()
{
    static const RowFields rowFields;
    return rowFields;
}

// A slot's design number as its caption shows it: three digits.
QString designCaption(int slotIndex)
{
    return QString::number(SlotTable::designNumber(slotIndex)).rightJustified(3, QLatin1Char('0'));
}

} // namespace

BoardModel::BoardModel(FreedCaption freedCaption)
    : m_freedCaption(freedCaption)
{
    for (int i = 0; i < SlotCount; ++i) {
        SlotState& slot = m_slots[i];
        const int number = SlotTable::designNumber(i);
        slot.Tag = number;
        slot.OrderNumber = number;
        slot.Caption = designCaption(i);
    }
}

void BoardModel::setLocale(const QLocale& locale)
{
    m_locale = locale;
    // The amounts are written in the locale's way: every text is built anew.
    m_texts.clear();
}

void BoardModel::setOverdueMarks(bool on, std::function<QDate()> today)
{
    m_overdue = on;
    m_todayClock = std::move(today);
    m_today = QDate();
    m_texts.clear();
}

void BoardModel::resetSlot(SlotState& slot)
{
    slot.Picture = SlotPicture::Free;
    slot.Overdue = false;
    slot.Hint.clear();
    slot.FontSize = 8;
    slot.FontBold = false;
    slot.FontItalic = false;
    slot.FontUnderline = false;
    slot.FontStrikeOut = false;
}

void BoardModel::resetNumberedSlots()
{
    for (SlotState& slot : m_slots) {
        if (slot.Tag != 0)
            resetSlot(slot);
    }
}

void BoardModel::applyRows(OrderCursor& qryOS)
{
    numberSlots(qryOS);
    paintSlots(qryOS);
}

void BoardModel::numberSlots(OrderCursor& qryOS)
{
    qryOS.first();
    const int rowCount = qryOS.recordCount();
    int k = 1;
    for (int i = 0; i < SlotCount; ++i) {
        SlotState& slot = m_slots[i];
        if (k <= rowCount) {
            const FieldValue numped = qryOS.fieldValue(fields().numped);
            slot.Tag = fieldAsInteger(numped);
            slot.OrderNumber = fieldAsLargeInt(numped);
            slot.Occupied = true;
        } else {
            // No order for this slot: it gives up its old number, so that an order it
            // showed before can never stand on two slots or be counted twice.
            slot.Tag = 0;
            slot.OrderNumber = 0;
            slot.Occupied = false;
            if (m_freedCaption == FreedCaption::SlotNumber)
                slot.Caption = designCaption(i);
        }
        qryOS.next();
        ++k;
        // Every slot starts the tick free; the painting pass paints those with an order.
        resetSlot(slot);
    }
}

void BoardModel::paintSlots(OrderCursor& qryOS)
{
    ++m_tick;
    m_textsShown = 0;
    if (m_overdue) {
        // Past midnight every order's days and lateness are read anew.
        const QDate today = m_todayClock ? m_todayClock() : QDate::currentDate();
        if (today != m_today) {
            m_today = today;
            m_texts.clear();
        }
    }
    // The slots by number, sorted: a row finds its slots, or that it has none, in a few
    // comparisons rather than a look at every slot.
    std::array<std::pair<qint32, int>, SlotCount> byNumber;
    for (int i = 0; i < SlotCount; ++i)
        byNumber[i] = {m_slots[i].Tag, i};
    std::sort(byNumber.begin(), byNumber.end());
    auto numberBelow = [](const std::pair<qint32, int>& entry, qint32 number) {
        return entry.first < number;
    };

    qryOS.first();
    // Painted slots by picture pair, in slotStatuses' order; the free pair's is not counted.
    std::array<int, slotStatuses.size()> painted{};
    int late = 0;

    for (int row = 0; !qryOS.eof(); ++row) {
        // A row the numbering pass gave a slot left its number there, read already.
        qint32 number = 0;
        qint64 fullNumber = 0;
        if (row < SlotCount) {
            number = m_slots[row].Tag;
            fullNumber = m_slots[row].OrderNumber;
        } else {
            const FieldValue numped = qryOS.fieldValue(fields().numped);
            number = fieldAsInteger(numped);
            fullNumber = fieldAsLargeInt(numped);
        }
        // A row of any number, 0 included, paints only the slots the numbering pass gave it;
        // a free slot also holds 0, and is never painted.
        auto entry = std::lower_bound(byNumber.begin(), byNumber.end(), number, numberBelow);
        if (entry != byNumber.end() && entry->first == number) {
            // The row's texts are looked up when it finds its slot: rows past the 120th find none.
            const RowTexts* texts = nullptr;
            for (; entry != byNumber.end() && entry->first == number; ++entry) {
                SlotState& slot = m_slots[entry->second];
                if (!slot.Occupied || slot.OrderNumber != fullNumber)
                    continue;
                if (!texts)
                    texts = &textsFor(qryOS, fullNumber);
                slot.Caption = texts->caption;
                slot.Hint = texts->hint;
                slot.ShowHint = true;
                slot.Overdue = texts->late;
                late += texts->late ? 1 : 0;
                if (texts->picture != SlotPicture::Free) {
                    slot.Picture = texts->picture;
                    ++painted[slotStatusIndex(texts->picture)];
                }
            }
        }
        qryOS.next();
    }

    // The orders no longer on the board let their texts go.
    if (m_texts.size() > m_textsShown) {
        for (auto it = m_texts.begin(); it != m_texts.end();) {
            if (it->tick != m_tick)
                it = m_texts.erase(it);
            else
                ++it;
        }
    }

    int free = YardBays;
    for (const SlotStatus& status : slotStatuses) {
        if (status.picture == SlotPicture::Free)
            continue;
        const int count = painted[slotStatusIndex(status.picture)];
        m_counters.*status.counter = NumberPatterns::count(count);
        free -= count;
    }
    m_counters.*slotStatuses[slotStatusIndex(SlotPicture::Free)].counter = NumberPatterns::count(free);
    if (m_overdue)
        m_counters.lblQtAtrasado = NumberPatterns::count(late);
}

const BoardModel::RowTexts& BoardModel::textsFor(const OrderCursor& qryOS, qint64 fullNumber)
{
    const RowFields& f = fields();
    // With the late marks on, the promised and opening days count in the row's key too.
    const std::span<const int> key = m_overdue ? std::span<const int>(f.overdueKey) : std::span<const int>(f.key);
    auto entry = m_texts.find(fullNumber);
    if (entry == m_texts.end())
        entry = m_texts.insert(fullNumber, RowTexts());
    RowTexts& texts = *entry;
    if (texts.tick != m_tick) {
        texts.tick = m_tick;
        ++m_textsShown;
    }
    // An unchanged row is told from its values in place: no key of its own is built.
    if (texts.built && qryOS.rowKeyEquals(key, texts.key))
        return texts;

    const QString placa = fieldAsString(qryOS.fieldValue(f.placa));
    const QString status = fieldAsString(qryOS.fieldValue(f.status));
    // Each text from the database shows as one field on one line: the hint's CRs are the
    // board's own, one per line it designs, whatever the customer's name holds.
    const auto shown = [&](int field) {
        return FieldText::shown(fieldAsString(qryOS.fieldValue(field)));
    };
    texts.caption = placa.isEmpty() ? QStringLiteral("SEM PLACA") : FieldText::shown(placa);
    texts.hint = QStringLiteral("Nº OS: ") + fieldAsString(qryOS.fieldValue(f.numped)) + cr + shown(f.cliente) + cr +
                 shown(f.marca) + cr + shown(f.modelo) + cr + QStringLiteral("VALOR ATÉ O MOMENTO") + cr +
                 QStringLiteral("R$ ") + NumberPatterns::amount(fieldAsFloat(qryOS.fieldValue(f.vlliquido)), m_locale);
    texts.picture = pictureOfStatus(status);
    texts.late = false;
    if (m_overdue) {
        const std::optional<QDate> promised = OverdueRule::storedDay(qryOS.fieldValue(f.dtprevisao));
        texts.late = OverdueRule::isLate(status, promised, m_today);
        texts.hint += cr + OverdueRule::promisedLine(promised, m_locale);
        const QString openFor =
            OverdueRule::openForLine(OverdueRule::storedDay(qryOS.fieldValue(f.dtpedido)), m_today, m_locale);
        if (!openFor.isEmpty())
            texts.hint += cr + openFor;
    }
    texts.key.resize(0);
    qryOS.appendRowKey(key, texts.key);
    texts.built = true;
    return texts;
}
