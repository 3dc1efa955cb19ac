/*
 * Words the refresh mark; the list of its forms comes from the same function.
 */
#include "BoardTexts.h"

QString BoardTexts::markText(const std::optional<QTime>& lastRefresh, bool stale)
{
    // Before any success, `stale` makes no difference.
    if (!lastRefresh)
        return QStringLiteral("SEM ATUALIZAÇÃO");
    const QString time = lastRefresh->toString(QStringLiteral("hh:mm:ss"));
    return stale ? QStringLiteral("SEM ATUALIZAÇÃO DESDE ") + time : QStringLiteral("ATUALIZADO ÀS ") + time;
}

QStringList BoardTexts::markTexts(QTime time)
{
    // With no time, either flag gives the same text.
    return {markText(std::nullopt, false), markText(time, true), markText(time, false)};
}
