#pragma once

#include "DatabaseError.h"
#include "OrderCursor.h"
#include "OrderFields.h"
#include "OrderSource.h"

#include <QHash>
#include <QStringList>
#include <QTimer>
#include <optional>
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

// A source of orders in memory: each fetch ends from the event loop with the cursor's rows,
// as the real fetch does once the server has answered, or with the error it was told to
// fail with. It always reaches its rows: `unreached` never comes.
class MemoryFetch : public OrderSource
{
public:
    explicit MemoryFetch(std::vector<MemoryCursor::Row> rows = {})
        : m_cursor(std::move(rows))
    {}

    MemoryCursor& cursor() { return m_cursor; }
    // Makes the next fetch fail with this error, as a lost server would.
    void failNextFetch(const DatabaseError& error) { m_failure = error; }

    void start() override
    {
        if (m_busy)
            return;
        m_busy = true;
        ++m_fetches;
        m_text = statement();
        QTimer::singleShot(0, this, [this] {
            m_busy = false;
            if (m_failure) {
                const DatabaseError error = *std::exchange(m_failure, std::nullopt);
                emit failed(error);
                return;
            }
            m_cursor.open();
            emit fetched(m_cursor);
        });
    }
    bool isBusy() const override { return m_busy; }
    void release() override { m_cursor.close(); }

    // How many fetches were started, and the statement the last one sent.
    int fetches() const { return m_fetches; }
    const QStringList& text() const { return m_text; }

private:
    MemoryCursor m_cursor;
    std::optional<DatabaseError> m_failure;
    bool m_busy = false;
    int m_fetches = 0;
    QStringList m_text;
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
