#pragma once

#include "Wrenbase/Date.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace Wrenbase {

// The Gregorian calendar in one time zone, as far as weekly sums need it: the week that holds a date,
// starting at local midnight of the first weekday, and whole weeks added in local time.
struct Calendar {
    int firstWeekday = 1;                          // 1 = Sunday … 7 = Saturday
    std::optional<std::chrono::seconds> utcOffset; // a fixed time zone; absent: the system's local time zone

    // The user's calendar: the first weekday of the current locale in the system's time zone.
    static Calendar current();

    struct Interval {
        Date start; // first instant of the week
        Date end;   // first instant of the next week
        bool operator==(const Interval&) const = default;
    };

    // The week that holds `date`; absent when it cannot be computed (a first weekday outside 1...7, a date
    // the time zone cannot place).
    std::optional<Interval> weekInterval(Date date) const;
    // `date` moved by whole weeks at the same local time of day.
    std::optional<Date> addingWeeks(std::int64_t weeks, Date date) const;

    bool operator==(const Calendar&) const = default;
};

} // namespace Wrenbase
