#include "OrderQuery.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// A result of this many rows or more (some 1 MB of the client library's blocks) is given
// back to the system once it is freed.
constexpr std::size_t largeResultRows = 2000;

// The client library keeps a result in blocks of 8 kB, which glibc takes from the heap,
// and the rows' index in one block it maps on its own. Once both are freed, glibc gives
// back no more than the free end of the heap, and only past a threshold that freeing the
// mapped index has raised to twice its size (17.6 MB at 100,000 rows): the model's texts
// and the connection's buffers taken during the tick sit above the result, and the
// process kept the result's 42 MB resident after a tick of 100,000 orders. malloc_trim()
// hands back every free page of the heap, wherever it lies.
void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

OrderQuery::OrderQuery(OrderResult rows)
    : m_rows(std::move(rows))
    , m_open(true)
{}

void OrderQuery::close()
{
    const bool large = m_rows.size() >= largeResultRows;
    m_rows = OrderResult();
    m_cursor = 0;
    m_open = false;
    if (large)
        giveBackFreedMemory();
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

bool OrderQuery::rowKeyEquals(std::span<const int> fields, const QByteArray& key) const
{
    if (m_cursor >= m_rows.size())
        return key.isEmpty();
    return m_rows.rawKeyEquals(m_cursor, fields, key);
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
