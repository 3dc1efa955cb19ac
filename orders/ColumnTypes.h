#pragma once

#include "OrderFields.h"

#include <QString>
#include <mysql.h>

// Which of the client library's column types feed which field of the field list. Only
// orders/ sees these: they are in the library's own terms.

// Why a result column of this type cannot feed a field of `kind`: empty when it can.
QString fieldTypeMismatch(FieldKind kind, enum_field_types type, unsigned int charsetnr);

// A readable name for a column type, as in "DECIMAL" or "VARCHAR".
QString columnTypeName(enum_field_types type, unsigned int charsetnr);
