#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <variant>

// The fixed field list of the open-order query: 19 columns, bound by name.

enum class FieldKind
{
    Integer, // any MySQL integer type
    Text,    // any character type, TEXT included
    Date,    // DATE, DATETIME or TIMESTAMP
    Float,   // DOUBLE, FLOAT or DECIMAL
};

struct FieldDefinition
{
    const char* column;    // the column's name in the result
    const char* component; // the field's own name, `qryOS` plus the column
    FieldKind kind;
    int size; // declared size in characters for text; longer texts are kept whole
};

inline constexpr int OrderFieldCount = 19;
extern const std::array<FieldDefinition, OrderFieldCount> orderFields;

// The index in `orderFields` of a column name (case-insensitive), or -1.
int orderFieldIndex(const QString& column);

// One column value of a row: NULL, an integer, a floating-point number or text
// (dates are kept as the server's text). An UNSIGNED value above the signed range keeps
// its own type, so that it reads as its own digits.
using FieldValue = std::variant<std::monostate, qint64, double, QString, quint64>;

// Turns one raw value of the text protocol into the field's typed value.
// `data` is null for SQL NULL. `isUnsigned` for an UNSIGNED integer column.
FieldValue decodeField(FieldKind kind, const char* data, unsigned long length, bool isUnsigned = false);

// Readers following the board's rules: NULL reads as "", 0 and 0.0.
QString fieldAsString(const FieldValue& value);
qint64 fieldAsLargeInt(const FieldValue& value);
// The low 32 bits of the value read as a 64-bit integer (an UNSIGNED value above the signed
// range reads as its low 64 bits).
qint32 fieldAsInteger(const FieldValue& value);
double fieldAsFloat(const FieldValue& value);

// Appends `value` to `key` so that two values append the same bytes exactly when they are the
// same value of the same type (a double bit for bit).
void appendFieldKey(const FieldValue& value, QByteArray& key);
