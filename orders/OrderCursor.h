#pragma once

#include "OrderFields.h"

#include <QByteArray>
#include <span>

// What the board's refresh reads of one result of the open-order query: a cursor over its
// rows, read field by field. `OrderQuery` is the real one; tests hold rows in memory
// behind the same interface.
class OrderCursor
{
public:
    virtual ~OrderCursor() = default;

    // Puts the cursor on the first row, or at the end of an empty result.
    virtual void first() = 0;
    // Moves to the following row; past the last row the end test turns true.
    virtual void next() = 0;
    // True once the cursor has moved past the last row, and at once for an empty result.
    virtual bool eof() const = 0;
    virtual int recordCount() const = 0;

    // Field `field` (an index into `orderFields`) of the row under the cursor: NULL past the
    // last row. The readers of OrderFields.h read it by the board's rules.
    virtual FieldValue fieldValue(int field) const = 0;
    // Appends to `key` these fields of the row under the cursor, in a form of the cursor's own
    // that is equal for two rows only when every reader reads the same from them: telling
    // an unchanged row from a changed one this way is cheaper than reading it.
    virtual void appendRowKey(std::span<const int> fields, QByteArray& key) const
    {
        for (const int field : fields)
            appendFieldKey(fieldValue(field), key);
    }
    // Whether appendRowKey() would give exactly `key` for these fields of the row under the
    // cursor, found without building the row's key where the cursor can.
    virtual bool rowKeyEquals(std::span<const int> fields, const QByteArray& key) const
    {
        QByteArray own;
        appendRowKey(fields, own);
        return own == key;
    }
};
