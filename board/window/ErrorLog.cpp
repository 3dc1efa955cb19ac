/*
 * Flattens a message into one stamped line and writes it to standard error as UTF-8.
 */
#include "ErrorLog.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

QString errorLogLine(const QString& text, const QDateTime& at)
{
    QString flat = text;
    // Every line end becomes \n, so "A\r\n\r\n B\r" splits into "A", "", " B" and "", and comes
    // out as "A — B".
    flat.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : flat.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return at.toString(Qt::ISODate) + QLatin1Char(' ') + lines.join(QStringLiteral(" — "));
}

void logErrorLine(const QString& text)
{
    const QByteArray line = errorLogLine(text, QDateTime::currentDateTime()).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    // Flushed at once, so that no line waits in a buffer if the program dies.
    std::fflush(stderr);
}

QString refreshRecoveredText()
{
    return QCoreApplication::translate("ErrorLog", "The refresh succeeded again.");
}
