#pragma once

#include <QStringList>

// The open-order statement's twelve lines, as the refresh gives them to the query.
// They are joined by CR LF into one statement.
QStringList orderStatementLines();
