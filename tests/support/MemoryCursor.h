#pragma once

#include "OrderCursor.h"
#include "OrderFields.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

// An order cursor over rows held in memory, read by the same rules as the real query.
// A column missing from a row reads as NULL. Closed, it reads as an empty result.
class MemoryCursor : public OrderCursor
{
public:
    using Row = QHash<QString, FieldValue>;

    MemoryCursor() = default;
    explicit MemoryCursor(std::vector<Row> rows)
        : m_rows(std::move(rows))
    {}

    void setRows(std::vector<Row> rows) { m_rows = std::move(rows); }
    void open()
    {
        m_open = true;
        m_cursor = 0;
    }
    void close() { m_open = false; }

    void first() override { m_cursor = 0; }
    void next() override
    {
        if (m_cursor < m_rows.size())
            ++m_cursor;
    }
    bool eof() const override { return !m_open || m_cursor >= m_rows.size(); }
    int recordCount() const override { return m_open ? int(m_rows.size()) : 0; }
    FieldValue fieldValue(int field) const override
    {
        if (field < 0 || field >= OrderFieldCount || !m_open || m_cursor >= m_rows.size())
            return {};
        return m_rows[m_cursor].value(QLatin1String(orderFields[field].column));
    }

private:
    std::vector<Row> m_rows;
    std::size_t m_cursor = 0;
    bool m_open = false;
};

// One order row for the board: its number, status and plate, with the hint's fields.
inline MemoryCursor::Row orderRow(qint64 numped, const QString& status,
                                  const QString& placa = QStringLiteral("ABC1D23"))
{
    return {{QStringLiteral("numped"), numped},
            {QStringLiteral("status"), status},
            {QStringLiteral("placa"), placa},
            {QStringLiteral("cliente"), QStringLiteral("Cliente %1").arg(numped)},
            {QStringLiteral("marca"), QStringLiteral("Fiat")},
            {QStringLiteral("modelo"), QStringLiteral("Strada")},
            {QStringLiteral("vlliquido"), 100.0}};
}
