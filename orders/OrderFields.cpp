/*
 * Holds the table of order columns and the rules that turn a raw MySQL cell into a typed value and
 * read it back. OrderResult's constructor looks up the table's columns in a result and has
 * fieldTypeMismatch() check their types before it takes in rows; later decodeField() converts a
 * cell's text by the kind its table entry names. The fieldAs readers then convert that value to
 * what the caller wants, falling back to an empty string or zero instead of failing, and
 * appendFieldKey() writes it as bytes for comparing rows. The table is the one thing shared here,
 * and it is constant.
 */
#include "OrderFields.h"

#include "ColumnTypes.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>
#include <limits>

// An entry's position is the field number that cursors and OrderResult's bindings use, so moving
// an entry renumbers the fields. The server may send the columns in another order, since they are
// matched by name.
const std::array<FieldDefinition, OrderFieldCount> orderFields = {{
    {"codcli", "qryOScodcli", FieldKind::Integer, 0},
    {"cliente", "qryOScliente", FieldKind::Text, 80},
    {"numped", "qryOSnumped", FieldKind::Integer, 0},
    {"dtprevisao", "qryOSdtprevisao", FieldKind::Date, 0},
    {"status", "qryOSstatus", FieldKind::Text, 1},
    {"funcfechaos", "qryOSfuncfechaos", FieldKind::Text, 100},
    {"dtfatura", "qryOSdtfatura", FieldKind::Date, 0},
    {"funcreabreos", "qryOSfuncreabreos", FieldKind::Text, 100},
    {"osgarantia", "qryOSosgarantia", FieldKind::Text, 1},
    {"obsinterna", "qryOSobsinterna", FieldKind::Text, 0},
    {"marca", "qryOSmarca", FieldKind::Text, 20},
    {"modelo", "qryOSmodelo", FieldKind::Text, 30},
    {"usuarioaguardaretirada", "qryOSusuarioaguardaretirada", FieldKind::Text, 20},
    {"codusuarioaguadaretirarada", "qryOScodusuarioaguadaretirarada", FieldKind::Integer, 0},
    {"placa", "qryOSplaca", FieldKind::Text, 20},
    {"dtpedido", "qryOSdtpedido", FieldKind::Date, 0},
    {"moeda", "qryOSmoeda", FieldKind::Text, 50},
    {"tipopedido", "qryOStipopedido", FieldKind::Text, 1},
    {"vlliquido", "qryOSvlliquido", FieldKind::Float, 0},
}};

namespace {

// MySQL's number for the binary pseudo character set: such strings are bytes, not text.
constexpr unsigned int BinaryCharset = 63;

// YEAR and BIT are left out, so an Integer field bound to such a column is refused.
bool isIntegerType(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
        return true;
    default:
        return false;
    }
}

// The blob codes belong here because TEXT columns arrive under them too; the caller tells text
// from bytes by the character set.
bool isStringType(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
    case MYSQL_TYPE_JSON:
        return true;
    default:
        return false;
    }
}

// TIME is left out: a Date field needs a type that carries a date.
bool isDateType(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return true;
    default:
        return false;
    }
}

// DECIMAL is accepted although decodeField() reads it into a double, so digits beyond a double's
// precision are rounded.
bool isFloatType(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return true;
    default:
        return false;
    }
}

// The phrase fills the "expected %1" half of fieldTypeMismatch()'s message.
QString expectedTypes(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return QCoreApplication::translate("DatabaseError", "an integer type");
    case FieldKind::Text:
        return QCoreApplication::translate("DatabaseError", "a character type");
    case FieldKind::Date:
        return QCoreApplication::translate("DatabaseError", "DATE, DATETIME or TIMESTAMP");
    case FieldKind::Float:
        return QCoreApplication::translate("DatabaseError", "DOUBLE, FLOAT or DECIMAL");
    }
    return {};
}

} // namespace

int orderFieldIndex(const QString& column)
{
    for (int i = 0; i < OrderFieldCount; ++i) {
        if (column.compare(QLatin1String(orderFields[i].column), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An empty string means the column fits; OrderResult throws on anything else. A Text field on a
// VARBINARY column gives "expected a character type, got VARBINARY".
QString fieldTypeMismatch(FieldKind kind, enum_field_types type, unsigned int charsetnr)
{
    bool compatible = false;
    switch (kind) {
    case FieldKind::Integer:
        compatible = isIntegerType(type);
        break;
    case FieldKind::Text:
        // The type code alone does not settle it: BLOB and TEXT share one, and only the character
        // set keeps raw bytes from being decoded as UTF-8.
        compatible = isStringType(type) && charsetnr != BinaryCharset;
        break;
    case FieldKind::Date:
        compatible = isDateType(type);
        break;
    case FieldKind::Float:
        compatible = isFloatType(type);
        break;
    }
    if (compatible)
        return {};
    return QCoreApplication::translate("DatabaseError", "expected %1, got %2").arg(expectedTypes(kind), columnTypeName(type, charsetnr));
}

QString columnTypeName(enum_field_types type, unsigned int charsetnr)
{
    const bool binary = charsetnr == BinaryCharset;
    switch (type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QStringLiteral("DECIMAL");
    case MYSQL_TYPE_TINY:
        return QStringLiteral("TINYINT");
    case MYSQL_TYPE_SHORT:
        return QStringLiteral("SMALLINT");
    case MYSQL_TYPE_INT24:
        return QStringLiteral("MEDIUMINT");
    case MYSQL_TYPE_LONG:
        return QStringLiteral("INT");
    case MYSQL_TYPE_LONGLONG:
        return QStringLiteral("BIGINT");
    case MYSQL_TYPE_FLOAT:
        return QStringLiteral("FLOAT");
    case MYSQL_TYPE_DOUBLE:
        return QStringLiteral("DOUBLE");
    case MYSQL_TYPE_NULL:
        return QStringLiteral("NULL");
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return QStringLiteral("TIMESTAMP");
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return QStringLiteral("DATE");
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        return QStringLiteral("TIME");
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
        return QStringLiteral("DATETIME");
    case MYSQL_TYPE_YEAR:
        return QStringLiteral("YEAR");
    case MYSQL_TYPE_BIT:
        return QStringLiteral("BIT");
    case MYSQL_TYPE_JSON:
        return QStringLiteral("JSON");
    case MYSQL_TYPE_ENUM:
        return QStringLiteral("ENUM");
    case MYSQL_TYPE_SET:
        return QStringLiteral("SET");
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return binary ? QStringLiteral("BLOB") : QStringLiteral("TEXT");
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        return binary ? QStringLiteral("VARBINARY") : QStringLiteral("VARCHAR");
    case MYSQL_TYPE_STRING:
        return binary ? QStringLiteral("BINARY") : QStringLiteral("CHAR");
    case MYSQL_TYPE_GEOMETRY:
        return QStringLiteral("GEOMETRY");
    default:
        // A type without a name here still shows up in the message, by its number.
        return QStringLiteral("type %1").arg(int(type));
    }
}

FieldValue decodeField(FieldKind kind, const char* data, unsigned long length, bool isUnsigned)
{
    // SQL NULL is a null pointer, while an empty text has a pointer and length 0 and becomes an
    // empty QString, so the two stay distinct.
    if (!data)
        return std::monostate{};
    const char* end = data + length;
    switch (kind) {
    case FieldKind::Integer: {
        if (isUnsigned) {
            quint64 value = 0;
            std::from_chars(data, end, value);
            // 18446744073709551615 stays a quint64, but 42 from the same UNSIGNED column becomes a
            // qint64, as it would from a signed one. The largest qint64, 9223372036854775807,
            // still counts as signed.
            if (value > quint64(std::numeric_limits<qint64>::max()))
                return value;
            return static_cast<qint64>(value);
        }
        qint64 value = 0;
        // Where the text holds no number or one out of range, from_chars leaves the value as it
        // was, hence the zero it starts with.
        std::from_chars(data, end, value);
        return value;
    }
    case FieldKind::Float: {
        // The text protocol sends numbers in the C locale, whatever the user's settings.
        double value = 0.0;
        std::from_chars(data, end, value);
        return value;
    }
    case FieldKind::Text:
    case FieldKind::Date:
        return QString::fromUtf8(data, qsizetype(length));
    }
    return std::monostate{};
}

QString fieldAsString(const FieldValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* integer = std::get_if<qint64>(&value))
        return QString::number(*integer);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0.3". From 1e15 upwards
    // the text turns to exponent form, "1e+15".
    if (const auto* real = std::get_if<double>(&value))
        return QString::number(*real, 'g', 15);
    if (const auto* big = std::get_if<quint64>(&value))
        return QString::number(*big);
    return {};
}

qint64 fieldAsLargeInt(const FieldValue& value)
{
    if (const auto* integer = std::get_if<qint64>(&value))
        return *integer;
    // Keeps the low 64 bits: 18446744073709551615 reads as -1.
    if (const auto* big = std::get_if<quint64>(&value))
        return static_cast<qint64>(*big);
    if (const auto* real = std::get_if<double>(&value)) {
        // Converting NaN, an infinity or a number beyond the qint64 range is undefined behaviour,
        // so these read as 0. The limit lies slightly below 2^63, about 9.223e18. Within it the
        // fraction is cut off: -12.9 reads as -12.
        if (!std::isfinite(*real) || std::fabs(*real) >= 9.2e18)
            return 0;
        return static_cast<qint64>(*real);
    }
    if (const auto* text = std::get_if<QString>(&value))
        return text->trimmed().toLongLong();
    return 0;
}

qint32 fieldAsInteger(const FieldValue& value)
{
    // Going through unsigned types cuts the value to its low 32 bits: 4294967297 reads as 1,
    // 2147483648 as -2147483648, and -1 stays -1.
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(fieldAsLargeInt(value))));
}

double fieldAsFloat(const FieldValue& value)
{
    if (const auto* real = std::get_if<double>(&value))
        return *real;
    // Integers beyond 2^53 may round: 9007199254740993 reads as 9007199254740992.
    if (const auto* integer = std::get_if<qint64>(&value))
        return static_cast<double>(*integer);
    if (const auto* big = std::get_if<quint64>(&value))
        return static_cast<double>(*big);
    if (const auto* text = std::get_if<QString>(&value))
        return text->trimmed().toDouble();
    return 0.0;
}

// NULL appends its index byte and nothing more; a qint64 of 5 appends the byte 1 and then eight
// bytes. OrderResult::appendRawKey() relies on these leading bytes being 0 to 4, so a new
// alternative in FieldValue must stay clear of its letter tags.
void appendFieldKey(const FieldValue& value, QByteArray& key)
{
    // The type's index first, then the value's bytes; a text's length goes before its
    // characters so that no two lists of values run together into the same bytes.
    key.append(char(value.index()));
    // Copies the scalar as it lies in memory, in the machine's byte order, so keys suit comparison
    // within one process. For doubles, 0.0 and -0.0 give different keys although they compare
    // equal.
    auto appendBytes = [&key](const auto& scalar) {
        key.append(reinterpret_cast<const char*>(&scalar), qsizetype(sizeof scalar));
    };
    if (const auto* text = std::get_if<QString>(&value)) {
        appendBytes(text->size());
        key.append(reinterpret_cast<const char*>(text->constData()), text->size() * qsizetype(sizeof(QChar)));
    } else if (const auto* integer = std::get_if<qint64>(&value)) {
        appendBytes(*integer);
    } else if (const auto* big = std::get_if<quint64>(&value)) {
        appendBytes(*big);
    } else if (const auto* real = std::get_if<double>(&value)) {
        appendBytes(*real);
    }
}
