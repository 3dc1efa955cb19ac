#pragma once

#include "OrderCursor.h"
#include "OrderFields.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <exception>
#include <functional>
#include <vector>

// An order cursor over rows held in memory, read by the same rules as the real query.
// A column missing from a row reads as NULL.
class MemoryCursor : public OrderCursor
{
public:
    using Row = QHash<QString, FieldValue>;

    MemoryCursor() = default;
    explicit MemoryCursor(std::vector<Row> rows)
        : m_rows(std::move(rows))
    {}

    void setRows(std::vector<Row> rows) { m_rows = std::move(rows); }
    // Makes the next open() fail with this error, as a lost server would.
    void failNextOpen(std::function<void()> thrower) { m_failOpen = std::move(thrower); }

    void close() override { m_open = false; }
    void replaceText(const QStringList& lines) override { m_text = lines; }
    // Opens from the event loop, as the real query does once the server has answered.
    // It always reaches its rows: `unreached` never runs.
    void openAsync(std::function<void(std::exception_ptr)> done,
                   std::function<void(std::exception_ptr)> /*unreached*/ = {}) override
    {
        m_done = std::move(done);
        ++m_opens;
        QTimer::singleShot(0, &m_context, [this] {
            std::exception_ptr error;
            try {
                openNow();
            } catch (...) {
                error = std::current_exception();
            }
            auto done = std::move(m_done);
            m_done = nullptr;
            done(error);
        });
    }
    bool isBusy() const override { return static_cast<bool>(m_done); }
    // How many times openAsync() was called.
    int asyncOpens() const { return m_opens; }

    void open() override { openNow(); }
    void first() override { m_cursor = 0; }
    void next() override
    {
        if (m_cursor < m_rows.size())
            ++m_cursor;
    }
    bool eof() const override { return !m_open || m_cursor >= m_rows.size(); }
    int recordCount() const override { return m_open ? int(m_rows.size()) : 0; }

    QString asString(const QString& column) const override { return fieldAsString(value(column)); }
    qint32 asInteger(const QString& column) const override { return fieldAsInteger(value(column)); }
    qint64 asLargeInt(const QString& column) const override { return fieldAsLargeInt(value(column)); }
    double asFloat(const QString& column) const override { return fieldAsFloat(value(column)); }
    FieldValue fieldValue(int field) const override
    {
        if (field < 0 || field >= OrderFieldCount)
            return {};
        return value(QLatin1String(orderFields[field].column));
    }

    const QStringList& text() const { return m_text; }

private:
    void openNow()
    {
        if (m_failOpen) {
            auto thrower = std::move(m_failOpen);
            m_failOpen = nullptr;
            thrower();
        }
        m_open = true;
        m_cursor = 0;
    }
    FieldValue value(const QString& column) const
    {
        if (!m_open || m_cursor >= m_rows.size())
            return {};
        return m_rows[m_cursor].value(column);
    }

    std::vector<Row> m_rows;
    std::size_t m_cursor = 0;
    bool m_open = false;
    QStringList m_text;
    std::function<void()> m_failOpen;
    std::function<void(std::exception_ptr)> m_done;
    int m_opens = 0;
    QObject m_context; // the asynchronous open's completion goes with the cursor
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
