#include "BoardModel.h"

#include "NumberPatterns.h"
#include "OrderCursor.h"
#include "OrderStatement.h"

namespace {

const QString cr = QStringLiteral("\r");

} // namespace

BoardModel::BoardModel()
{
    for (int i = 0; i < SlotCount; ++i) {
        SlotState& slot = m_slots[i];
        const int number = SlotTable::designNumber(i);
        slot.Tag = number;
        slot.OrderNumber = number;
        slot.Caption = QString::number(number).rightJustified(3, QLatin1Char('0'));
    }
}

void BoardModel::resetSlot(SlotState& slot)
{
    slot.Picture = SlotPicture::Grey;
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

void BoardModel::refresh(OrderCursor& qryOS)
{
    qryOS.close();
    qryOS.replaceText(orderStatementLines());
    qryOS.open();
    applyRows(qryOS);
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
    for (SlotState& slot : m_slots) {
        if (k <= rowCount) {
            slot.Tag = qryOS.asInteger(QStringLiteral("numped"));
            slot.OrderNumber = qryOS.asLargeInt(QStringLiteral("numped"));
            slot.Occupied = true;
        } else {
            // No order for this slot: it gives up its old number, so that an order it
            // showed before can never stand on two slots or be counted twice.
            slot.Tag = 0;
            slot.OrderNumber = 0;
            slot.Occupied = false;
        }
        qryOS.next();
        ++k;
        // Every slot starts the tick free; the painting pass paints those with an order.
        resetSlot(slot);
    }
}

void BoardModel::paintSlots(OrderCursor& qryOS)
{
    qryOS.first();
    int open = 0;
    int awaitingApproval = 0;
    int awaitingCollection = 0;

    while (!qryOS.eof()) {
        const qint32 number = qryOS.asInteger(QStringLiteral("numped"));
        const qint64 fullNumber = qryOS.asLargeInt(QStringLiteral("numped"));
        // A row of any number, 0 included, paints only the slots the numbering pass gave it;
        // a free slot also holds 0, and is never painted.
        {
            // The row's texts are built when it finds its slot: rows past the 120th find none.
            QString placa;
            QString status;
            QString hint;
            bool built = false;
            for (SlotState& slot : m_slots) {
                if (!slot.Occupied || slot.Tag != number || slot.OrderNumber != fullNumber)
                    continue;
                if (!built) {
                    placa = qryOS.asString(QStringLiteral("placa"));
                    status = qryOS.asString(QStringLiteral("status"));
                    hint = QStringLiteral("Nº OS: ") + qryOS.asString(QStringLiteral("numped")) + cr +
                           qryOS.asString(QStringLiteral("cliente")) + cr + qryOS.asString(QStringLiteral("marca")) +
                           cr + qryOS.asString(QStringLiteral("modelo")) + cr + QStringLiteral("VALOR ATÉ O MOMENTO") +
                           cr + QStringLiteral("R$ ") +
                           NumberPatterns::amount(qryOS.asFloat(QStringLiteral("vlliquido")), m_locale);
                    built = true;
                }
                slot.Caption = placa.isEmpty() ? QStringLiteral("SEM PLACA") : placa;
                slot.Hint = hint;
                slot.ShowHint = true;
                if (status == QLatin1String("R")) {
                    slot.Picture = SlotPicture::Green;
                    ++awaitingCollection;
                }
                if (status == QLatin1String("O")) {
                    slot.Picture = SlotPicture::Yellow;
                    ++awaitingApproval;
                }
                if (status == QLatin1String("A")) {
                    slot.Picture = SlotPicture::Red;
                    ++open;
                }
            }
        }
        qryOS.next();
    }

    const int free = YardBays - (open + awaitingApproval + awaitingCollection);
    m_counters.lblQtLivre = NumberPatterns::count(free);
    m_counters.lblQtAberto = NumberPatterns::count(open);
    m_counters.lblQtAguardando = NumberPatterns::count(awaitingCollection);
    m_counters.lblQtAprovacao = NumberPatterns::count(awaitingApproval);
}
