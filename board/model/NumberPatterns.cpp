/*
 * Digits are laid out in the C locale and assembled by hand, so the given locale supplies only the
 * separators, except for non-finite amounts.
 */
#include "NumberPatterns.h"

#include <cmath>

namespace NumberPatterns {

QString amount(double value, const QLocale& locale)
{
    if (!std::isfinite(value))
        return locale.toString(value);

    // Format in the C locale first, so that the grouping is ours: always threes,
    // whatever grouping the locale itself would use.
    const QString plain = QString::number(std::fabs(value), 'f', 2);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString integer = plain.left(point);
    const QString decimals = plain.mid(point + 1);

    QString grouped;
    grouped.reserve(integer.size() + integer.size() / 3 + 1);
    const QString separator = locale.groupSeparator();
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // Counts the digits still to come: 1234567 gets separators before indexes 1 and 4, while i
        // > 0 keeps 123456 from starting with one.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += separator;
        grouped += integer[i];
    }

    // True when every character but the point is a zero, so -0.004 gives 0.00 without a minus.
    const bool roundsToZero = plain.count(QLatin1Char('0')) == plain.size() - 1;
    const QString sign = value < 0 && !roundsToZero ? QStringLiteral("-") : QString();
    return sign + grouped + locale.decimalPoint() + decimals;
}

QString count(int value)
{
    // Widened before abs, because the lowest int has no positive counterpart in int.
    const qint64 magnitude = std::abs(qint64(value));
    QString digits = QString::number(magnitude).rightJustified(2, QLatin1Char('0'));
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

} // namespace NumberPatterns
