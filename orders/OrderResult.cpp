#include "OrderResult.h"

#include "ColumnTypes.h"
#include "DatabaseError.h"

#include <QCoreApplication>
#include <cstring>
#include <mysql.h>
#include <utility>

namespace {

// What starts a raw key, and the marks in a value's word beside its length, which is never
// above 1 GB (the largest packet).
constexpr char RawKeyMark = 'r';
constexpr quint32 NullWord = 0x80000000u;
constexpr quint32 UnsignedMark = 0x40000000u;

bool sameColumns(const std::vector<OrderResult::Columns::Column>& known, const MYSQL_FIELD* columns,
                 unsigned int columnCount)
{
    if (known.empty() || known.size() != columnCount)
        return false;
    for (unsigned int c = 0; c < columnCount; ++c) {
        const auto& column = known[c];
        const MYSQL_FIELD& field = columns[c];
        if (column.type != int(field.type) || column.charset != field.charsetnr ||
            column.isUnsigned != ((field.flags & UNSIGNED_FLAG) != 0) ||
            column.name.size() != qsizetype(field.name_length) ||
            std::memcmp(column.name.constData(), field.name, field.name_length) != 0)
            return false;
    }
    return true;
}

} // namespace

OrderResult::OrderResult(MysqlResult result, Columns* known)
    : m_result(std::move(result))
{
    MYSQL_RES* res = m_result.get();
    const unsigned int columnCount = mysql_num_fields(res);
    const MYSQL_FIELD* columns = mysql_fetch_fields(res);
    if (known && sameColumns(known->m_columns, columns, columnCount)) {
        m_bindings = known->m_bindings;
    } else {
        bind(columns, columnCount);
        if (known) {
            known->m_columns.clear();
            for (unsigned int c = 0; c < columnCount; ++c) {
                const MYSQL_FIELD& field = columns[c];
                known->m_columns.push_back({QByteArray(field.name, qsizetype(field.name_length)), int(field.type),
                                            field.charsetnr, (field.flags & UNSIGNED_FLAG) != 0});
            }
            known->m_bindings = m_bindings;
        }
    }

    // The values themselves stay in the result's memory until it is freed; each row keeps
    // its lengths, since the library gives those of the row just fetched only. No value is
    // longer than the largest packet the protocol allows (1 GB), so 32 bits hold its length.
    m_rows.reserve(mysql_num_rows(res));
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* lengths = mysql_fetch_lengths(res);
        RawRow& raw = m_rows.emplace_back();
        raw.values = row;
        for (int f = 0; f < OrderFieldCount; ++f)
            raw.lengths[f] = quint32(lengths[m_bindings[f].column]);
    }
}

void OrderResult::bind(const MYSQL_FIELD* columns, unsigned int columnCount)
{
    for (int f = 0; f < OrderFieldCount; ++f) {
        const FieldDefinition& field = orderFields[f];
        unsigned int found = columnCount;
        for (unsigned int c = 0; c < columnCount; ++c) {
            if (qstricmp(columns[c].name, field.column) == 0) {
                found = c;
                break;
            }
        }
        if (found == columnCount) {
            throw DatabaseError(DatabaseError::Kind::Field,
                                QCoreApplication::translate("DatabaseError", "Field '%1' not found: the result has no column '%2'")
                                    .arg(QLatin1String(field.component), QLatin1String(field.column)));
        }
        const MYSQL_FIELD& column = columns[found];
        const QString mismatch = fieldTypeMismatch(field.kind, column.type, column.charsetnr);
        if (!mismatch.isEmpty()) {
            throw DatabaseError(DatabaseError::Kind::Field,
                                QCoreApplication::translate("DatabaseError", "Field '%1': column '%2' is of an incompatible type (%3)")
                                    .arg(QLatin1String(field.component), QLatin1String(field.column), mismatch));
        }
        m_bindings[f] = {found, (column.flags & UNSIGNED_FLAG) != 0};
    }
}

bool OrderResult::rawKeyEquals(std::size_t row, std::span<const int> fields, const QByteArray& key) const
{
    // The words first, which tell most changes at a glance; then the bytes.
    const RawRow& raw = m_rows[row];
    const qsizetype words = qsizetype(fields.size() * sizeof(quint32));
    if (key.size() < 1 + words || key.front() != RawKeyMark)
        return false;
    const char* in = key.constData() + 1;
    qsizetype total = 0;
    for (const int field : fields) {
        const quint32 word = keyWord(raw, field);
        quint32 kept = 0;
        std::memcpy(&kept, in, sizeof kept);
        if (kept != word)
            return false;
        in += sizeof kept;
        if (word != NullWord)
            total += raw.lengths[field];
    }
    if (key.size() != 1 + words + total)
        return false;
    for (const int field : fields) {
        const char* data = raw.values[m_bindings[field].column];
        if (!data)
            continue;
        if (std::memcmp(in, data, raw.lengths[field]) != 0)
            return false;
        in += raw.lengths[field];
    }
    return true;
}

quint32 OrderResult::keyWord(const RawRow& raw, int field) const
{
    if (!raw.values[m_bindings[field].column])
        return NullWord;
    return raw.lengths[field] | (m_bindings[field].isUnsigned ? UnsignedMark : 0);
}

FieldValue OrderResult::value(std::size_t row, int field) const
{
    const RawRow& raw = m_rows[row];
    return decodeField(orderFields[field].kind, raw.values[m_bindings[field].column], raw.lengths[field],
                       m_bindings[field].isUnsigned);
}

void OrderResult::appendRawKey(std::size_t row, std::span<const int> fields, QByteArray& key) const
{
    // A letter, never the bytes 0 to 4 that start a decoded value's key (appendFieldKey), so
    // that the two never meet; then each value's word (its length, or NULL, and whether its
    // column is UNSIGNED), then the values' bytes one after the other.
    const RawRow& raw = m_rows[row];
    const qsizetype start = key.size();
    qsizetype size = start + 1 + qsizetype(fields.size() * sizeof(quint32));
    for (const int field : fields)
        size += raw.values[m_bindings[field].column] ? qsizetype(raw.lengths[field]) : 0;
    key.resize(size);
    char* out = key.data() + start;
    *out++ = RawKeyMark;
    for (const int field : fields) {
        const quint32 word = keyWord(raw, field);
        std::memcpy(out, &word, sizeof word);
        out += sizeof word;
    }
    for (const int field : fields) {
        const char* data = raw.values[m_bindings[field].column];
        if (!data)
            continue;
        std::memcpy(out, data, raw.lengths[field]);
        out += raw.lengths[field];
    }
}
