#include "OrderQuery.h"

#include <utility>

OrderQuery::OrderQuery(OrderResult rows)
    : m_rows(std::move(rows))
    , m_open(true)
{}

void OrderQuery::close()
{
    m_rows = OrderResult();
    m_cursor = 0;
    m_open = false;
}

void OrderQuery::first()
{
    m_cursor = 0;
}

void OrderQuery::next()
{
    if (m_cursor < m_rows.size())
        ++m_cursor;
}

bool OrderQuery::eof() const
{
    return m_cursor >= m_rows.size();
}

int OrderQuery::recordCount() const
{
    return int(m_rows.size());
}

FieldValue OrderQuery::value(const QString& column) const
{
    const int index = orderFieldIndex(column);
    if (index < 0 || m_cursor >= m_rows.size())
        return {};
    return m_rows.value(m_cursor, index);
}

FieldValue OrderQuery::fieldValue(int field) const
{
    if (field < 0 || field >= OrderFieldCount || m_cursor >= m_rows.size())
        return {};
    return m_rows.value(m_cursor, field);
}

void OrderQuery::appendRowKey(std::span<const int> fields, QByteArray& key) const
{
    if (m_cursor >= m_rows.size())
        return;
    m_rows.appendRawKey(m_cursor, fields, key);
}

QString OrderQuery::asString(const QString& column) const
{
    return fieldAsString(value(column));
}

qint32 OrderQuery::asInteger(const QString& column) const
{
    return fieldAsInteger(value(column));
}

qint64 OrderQuery::asLargeInt(const QString& column) const
{
    return fieldAsLargeInt(value(column));
}

double OrderQuery::asFloat(const QString& column) const
{
    return fieldAsFloat(value(column));
}
