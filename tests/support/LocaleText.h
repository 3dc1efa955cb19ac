#pragma once

#include <QLocale>
#include <QString>

// A number written out by hand with ',' for the thousands and '.' for the decimals
// ("1,234.50"), in the separators of the user's regional settings: what the board must
// show, without asking the board's own number patterns.
inline QString inUserSeparators(const QString& written)
{
    const QLocale locale = QLocale::system();
    QString text;
    for (const QChar c : written) {
        if (c == QLatin1Char(','))
            text += locale.groupSeparator();
        else if (c == QLatin1Char('.'))
            text += locale.decimalPoint();
        else
            text += c;
    }
    return text;
}
