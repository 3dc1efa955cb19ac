#pragma once

#include <QDateTime>
#include <QString>

// The board's errors on standard error, for whatever runs it to keep (the systemd journal):
// the text of each error box as it opens or changes, the refresh that works again after
// one, and the warnings of its start. One line each, the box's lines joined. On Windows,
// where a program started from the Start menu or at log-on has no standard error, each line
// goes to the Application event log as well, from the source "Sartelo", as an error, a
// warning or information.

// How serious a logged line is: the event log's type for it on Windows.
enum class LogSeverity
{
    Error,
    Warning,
    Information,
};

// The text of the line for `text`: its lines joined by " — ", blank lines left out.
QString errorLogText(const QString& text);
// The line written for `text` at `at`: the local date and time (ISO 8601), then errorLogText.
QString errorLogLine(const QString& text, const QDateTime& at);
// Writes that line, stamped now, to standard error, and on Windows to the event log.
void logLine(LogSeverity severity, const QString& text);
// logLine for an error: a failure.
void logErrorLine(const QString& text);
// logLine for a warning: something to put right that does not stop the board.
void logWarningLine(const QString& text);
// logLine for information: a failure that has ended.
void logInformationLine(const QString& text);
// The text logged when a refresh succeeds after one that failed.
QString refreshRecoveredText();
