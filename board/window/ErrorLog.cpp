#include "ErrorLog.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <string>

#ifdef Q_OS_WIN
#include "EventLogMessages.h"

#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
// The Application log's source "Sartelo", which the setup program registers with the
// program itself as its message file (one message per type, "%1": the text as it is).
// Opened at the first line and kept while the program runs; without a registration
// Windows still keeps the lines, and Event Viewer shows the text among its own words.
void reportEvent(LogSeverity severity, const QString& text)
{
    static const HANDLE source = RegisterEventSourceW(nullptr, L"Sartelo");
    if (!source)
        return;
    WORD type = EVENTLOG_ERROR_TYPE;
    DWORD id = SARTELO_EVENT_ERROR;
    switch (severity) {
    case LogSeverity::Error:
        break;
    case LogSeverity::Warning:
        type = EVENTLOG_WARNING_TYPE;
        id = SARTELO_EVENT_WARNING;
        break;
    case LogSeverity::Information:
        type = EVENTLOG_INFORMATION_TYPE;
        id = SARTELO_EVENT_INFORMATION;
        break;
    }
    const std::wstring line = text.toStdWString();
    LPCWSTR strings[] = {line.c_str()};
    ReportEventW(source, type, 0, id, nullptr, 1, 0, strings, nullptr);
}
#endif

} // namespace

QString errorLogText(const QString& text)
{
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : flat.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines.join(QStringLiteral(" — "));
}

QString errorLogLine(const QString& text, const QDateTime& at)
{
    return at.toString(Qt::ISODate) + QLatin1Char(' ') + errorLogText(text);
}

void logLine(LogSeverity severity, const QString& text)
{
    const QByteArray line = errorLogLine(text, QDateTime::currentDateTime()).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
#ifdef Q_OS_WIN
    // The event log stamps each line itself.
    reportEvent(severity, errorLogText(text));
#else
    Q_UNUSED(severity);
#endif
}

void logErrorLine(const QString& text)
{
    logLine(LogSeverity::Error, text);
}

void logWarningLine(const QString& text)
{
    logLine(LogSeverity::Warning, text);
}

void logInformationLine(const QString& text)
{
    logLine(LogSeverity::Information, text);
}

QString refreshRecoveredText()
{
    return QCoreApplication::translate("ErrorLog", "The refresh succeeded again.");
}
