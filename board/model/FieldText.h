#pragma once

#include <QString>

// The texts of the order database as the board shows them.
namespace FieldText {

// `stored` as one field of a caption or balloon shows it: on one line, and in the order
// its characters are stored. Each control character (C0, DEL, C1) and each line or
// paragraph separator becomes one space, CR LF one space for the one break; the explicit
// direction controls (embeddings, overrides, isolates and their ends) are left out, so
// that no field can turn its own text, the board's or the next line around. Letters of
// right-to-left scripts keep their natural direction; everything else is kept as stored.
QString shown(const QString& stored);

} // namespace FieldText
