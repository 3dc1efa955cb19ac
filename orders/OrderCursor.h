#pragma once

#include "OrderFields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <span>

// The operations the board's refresh needs from the open-order query: a cursor over
// one result, read column by column by name. `OrderQuery` is the real one; tests
// hold rows in memory behind the same interface.
class OrderCursor
{
public:
    virtual ~OrderCursor() = default;

    // Releases the current result; harmless when already closed.
    virtual void close() = 0;
    // Clears the statement text and adds these lines.
    virtual void replaceText(const QStringList& lines) = 0;
    // Runs the statement and binds its columns; throws DatabaseError on failure.
    virtual void open() = 0;
    // The same without blocking: `done` runs from the event loop once the cursor is open
    // (with no error) or the open failed (with its DatabaseError). Where `unreached` is
    // given, an open whose deadline passes before the server could be reached at all does
    // not fail: `unreached` runs with the error it would have failed with, and the open goes
    // on trying until it reaches the server or fails otherwise.
    virtual void openAsync(std::function<void(std::exception_ptr)> done,
                           std::function<void(std::exception_ptr)> unreached = {}) = 0;
    // True while an openAsync() has not finished.
    virtual bool isBusy() const = 0;

    // Puts the cursor on the first row, or at the end of an empty result.
    virtual void first() = 0;
    // Moves to the following row; past the last row the end test turns true.
    virtual void next() = 0;
    // True once the cursor has moved past the last row, and at once for an empty result.
    virtual bool eof() const = 0;
    virtual int recordCount() const = 0;

    // Column readers for the row under the cursor. NULL reads as "", 0 and 0.0.
    virtual QString asString(const QString& column) const = 0;
    virtual qint32 asInteger(const QString& column) const = 0;
    virtual qint64 asLargeInt(const QString& column) const = 0;
    virtual double asFloat(const QString& column) const = 0;

    // Field `field` (an index into `orderFields`) of the row under the cursor, as the readers
    // above see it, without looking its name up.
    virtual FieldValue fieldValue(int field) const = 0;
    // Appends to `key` these fields of the row under the cursor, in a form of the cursor's own
    // that is equal for two rows only when every reader reads the same from them: telling
    // an unchanged row from a changed one this way is cheaper than reading it.
    virtual void appendRowKey(std::span<const int> fields, QByteArray& key) const
    {
        for (const int field : fields)
            appendFieldKey(fieldValue(field), key);
    }
};
