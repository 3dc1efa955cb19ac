#pragma once

#include "MysqlHandles.h"
#include "OrderFields.h"

#include <QByteArray>
#include <array>
#include <span>
#include <vector>

// A result of the open-order query with the field list bound to its columns. The rows
// stay as the client library received them; a value is decoded when it is read, so a
// refresh pays only for the columns it uses.
class OrderResult
{
    struct Binding
    {
        unsigned int column = 0;
        bool isUnsigned = false;
    };

public:
    // How the field list was bound to the columns of a result, kept for the next one: a
    // result whose columns are the same, name for name and type for type, is bound as that
    // one was, without the names matched again.
    class Columns
    {
    public:
        struct Column
        {
            QByteArray name;
            int type = 0;
            unsigned int charset = 0;
            bool isUnsigned = false;
        };

    private:
        friend class OrderResult;
        std::vector<Column> m_columns; // empty until a result was bound
        std::array<Binding, OrderFieldCount> m_bindings{};
    };

    OrderResult() = default;
    // Binds the field list to the result's columns by name. Throws DatabaseError naming
    // the column that is missing or of an incompatible type. With `known`, the binding of
    // the result before is taken where the columns are the same, and this one kept there.
    explicit OrderResult(MysqlResult result, Columns* known = nullptr);

    std::size_t size() const { return m_rows.size(); }
    // Field `field` (an index into the field list) of row `row`.
    FieldValue value(std::size_t row, int field) const;
    // Appends these fields of row `row` to `key` as the server sent them, with whether each
    // column is UNSIGNED: the same bytes from the same kind of column decode the same.
    void appendRawKey(std::size_t row, std::span<const int> fields, QByteArray& key) const;
    // Whether appendRawKey() would append exactly `key`, read in place.
    bool rawKeyEquals(std::size_t row, std::span<const int> fields, const QByteArray& key) const;

private:
    void bind(const struct st_mysql_field* columns, unsigned int columnCount);

    // A row as the library holds it, and the length of each field's value: the lengths the
    // library gives are those of the row just fetched. 88 bytes a row, next to the
    // library's own copy of it.
    struct RawRow
    {
        char** values;                                // by column; null for SQL NULL
        std::array<quint32, OrderFieldCount> lengths; // by field
    };
    // A value's word in a raw key: its length, or NULL, and whether its column is UNSIGNED.
    quint32 keyWord(const RawRow& raw, int field) const;

    MysqlResult m_result;
    std::array<Binding, OrderFieldCount> m_bindings{};
    std::vector<RawRow> m_rows;
};
