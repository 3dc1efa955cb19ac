#pragma once

#include <QLocale>
#include <QString>

// The board's two number patterns, with the decimal and grouping characters of the
// given locale (the user's regional settings by default).
namespace NumberPatterns {

// "##,##0.00": at least one integer digit, integer digits grouped in threes, exactly
// two decimals, a leading minus for a negative value that does not round to zero.
QString amount(double value, const QLocale& locale = QLocale::system());

// "00": at least two digits, no grouping, a leading minus for a negative value.
QString count(int value);

} // namespace NumberPatterns
