#pragma once

// The late orders' cases, one table for the model's tests and the real board's against the
// test server: each row is one order, its status and its promised day, and whether the board
// marks it late on the day it is refreshed.

#include <QDate>
#include <QString>
#include <array>
#include <optional>

struct OverdueCase
{
    enum class Promised
    {
        Day,      // `days` from the refresh's day: -1 the day before
        Null,     // no promised day
        ZeroDate, // MySQL's 0000-00-00
    };

    const char* name;
    const char* status;
    Promised promised;
    int days;
    bool late;

    // The promised day as the server sends it (DATE's text), none for NULL.
    std::optional<QString> storedPromise(QDate today) const
    {
        switch (promised) {
        case Promised::Day:
            return today.addDays(days).toString(Qt::ISODate);
        case Promised::Null:
            return std::nullopt;
        case Promised::ZeroDate:
            return QStringLiteral("0000-00-00");
        }
        return std::nullopt;
    }
};

inline constexpr std::array<OverdueCase, 12> overdueCases = {{
    {"open, promised yesterday", "A", OverdueCase::Promised::Day, -1, true},
    {"awaiting approval, promised yesterday", "O", OverdueCase::Promised::Day, -1, true},
    {"awaiting collection, promised yesterday: done, never late", "R", OverdueCase::Promised::Day, -1, false},
    {"open, promised a year ago", "A", OverdueCase::Promised::Day, -365, true},
    {"open, promised today", "A", OverdueCase::Promised::Day, 0, false},
    {"awaiting approval, promised today", "O", OverdueCase::Promised::Day, 0, false},
    {"open, promised tomorrow", "A", OverdueCase::Promised::Day, 1, false},
    {"open, no promised day", "A", OverdueCase::Promised::Null, 0, false},
    {"awaiting approval, no promised day", "O", OverdueCase::Promised::Null, 0, false},
    {"open, MySQL's zero date", "A", OverdueCase::Promised::ZeroDate, 0, false},
    {"a status the board does not paint, promised yesterday", "X", OverdueCase::Promised::Day, -1, false},
    {"lower-case a, promised yesterday", "a", OverdueCase::Promised::Day, -1, false},
}};

// Midnight between two refreshes: an order promised for the first refresh's day is not late
// on it, and is on the next refresh, the day after.
inline constexpr OverdueCase overdueAtMidnight = {"open, promised for the day midnight ends", "A",
                                                  OverdueCase::Promised::Day, 0, false};
