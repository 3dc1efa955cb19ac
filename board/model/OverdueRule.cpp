#include "OverdueRule.h"

namespace OverdueRule {

std::optional<QDate> storedDay(const FieldValue& value)
{
    const auto* text = std::get_if<QString>(&value);
    // The server's text form: the day first, as year-month-day, whatever follows it.
    if (!text || text->size() < 10)
        return std::nullopt;
    const QDate day = QDate::fromString(text->left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt; // "0000-00-00" among them
    return day;
}

bool isLate(const QString& status, const std::optional<QDate>& promised, QDate today)
{
    if (status != QLatin1String("A") && status != QLatin1String("O"))
        return false;
    return promised && *promised < today;
}

QString promisedLine(const std::optional<QDate>& promised, const QLocale& locale)
{
    if (!promised)
        return QStringLiteral("SEM PREVISÃO");
    // The locale's short form, with the whole year where it writes two digits of it.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return QStringLiteral("PREVISÃO ") + locale.toString(*promised, format);
}

QString openForLine(const std::optional<QDate>& opened, QDate today, const QLocale& locale)
{
    if (!opened || *opened > today)
        return {};
    const qint64 days = opened->daysTo(today);
    if (days == 0)
        return QStringLiteral("ABERTA HOJE");
    if (days == 1)
        return QStringLiteral("ABERTA HÁ 1 DIA");
    return QStringLiteral("ABERTA HÁ ") + locale.toString(days) + QStringLiteral(" DIAS");
}

} // namespace OverdueRule
