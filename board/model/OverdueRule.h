#pragma once

#include "OrderFields.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

// Which orders are late, and what the balloon says of their dates. Today's date is always
// given: the board passes its local date on each refresh, so that the marks follow midnight.
namespace OverdueRule {

// A date column as the board reads it: the day of a DATE, DATETIME or TIMESTAMP as the server
// sends it ("2027-01-04", "2027-01-04 17:30:00"). None for NULL, MySQL's zero date and any
// text that is not a real day ("2027-02-30", "2027-00-00").
std::optional<QDate> storedDay(const FieldValue& value);

// Whether an order of `status` promised for `promised` is late on `today`: open ("A") or
// awaiting approval ("O"), with a promised day before today. Awaiting collection ("R") is
// never late: the work is done. No promised day, today's and a later one are not late.
bool isLate(const QString& status, const std::optional<QDate>& promised, QDate today);

// The balloon's line of the promised day: "PREVISÃO " and the day in the locale's short
// form with the whole year (03/01/2027 in Brazil); "SEM PREVISÃO" without one.
QString promisedLine(const std::optional<QDate>& promised, const QLocale& locale);

// The balloon's line of how long the order has been open, from the day it was opened:
// "ABERTA HOJE", "ABERTA HÁ 1 DIA", "ABERTA HÁ n DIAS". Empty without a day, or for a day
// after today, which no clock of the workshop's can have given.
QString openForLine(const std::optional<QDate>& opened, QDate today, const QLocale& locale);

} // namespace OverdueRule
