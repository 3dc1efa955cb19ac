#pragma once

#include "OrderCursor.h"
#include "OrderResult.h"

#include <QString>

// The open-order query `qryOS` as the refresh reads it: the cursor over one result, which
// it holds whole until it is closed. An OrderFetch fills it.
class OrderQuery : public OrderCursor
{
public:
    OrderQuery() = default;
    // Open on `rows`, the cursor on the first row.
    explicit OrderQuery(OrderResult rows);

    // Releases the current result; harmless when already closed.
    void close();
    bool isOpen() const { return m_open; }

    void first() override;
    void next() override;
    bool eof() const override;
    int recordCount() const override;
    FieldValue fieldValue(int field) const override;
    void appendRowKey(std::span<const int> fields, QByteArray& key) const override;
    bool rowKeyEquals(std::span<const int> fields, const QByteArray& key) const override;

    // Column readers by name (case-insensitive) for the row under the cursor, by the board's
    // rules: NULL, an unknown column and past the last row read as "", 0 and 0.0.
    QString asString(const QString& column) const;
    qint32 asInteger(const QString& column) const;
    qint64 asLargeInt(const QString& column) const;
    double asFloat(const QString& column) const;

private:
    FieldValue value(const QString& column) const;

    OrderResult m_rows;
    std::size_t m_cursor = 0;
    bool m_open = false;
};
