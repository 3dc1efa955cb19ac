#pragma once

#include <QDateTime>
#include <QString>

// The board's errors on standard error, for whatever runs it to keep (the systemd journal):
// the text of each error box as it opens or changes, and the refresh that works again after
// one. One line each, the box's lines joined.

// The line written for `text` at `at`: the local date and time (ISO 8601), then the text,
// its lines joined by " — " and blank lines left out.
QString errorLogLine(const QString& text, const QDateTime& at);
// Writes that line, stamped now, to standard error.
void logErrorLine(const QString& text);
// The text logged when a refresh succeeds after one that failed.
QString refreshRecoveredText();
