#include "Wrenbase/Removal/Calendar.h"

#include "Wrenbase/Locale.h"

#include <algorithm>
#include <ctime>

namespace Wrenbase {

namespace {

using namespace std::chrono;

constexpr std::int64_t secondsPerDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Whole seconds since 1970 in local time and the nanoseconds past them.
struct LocalTime {
    std::int64_t seconds;
    std::int64_t nanoseconds;
};

std::optional<std::int64_t> offsetAt(const Calendar& calendar, std::int64_t utcSeconds) {
    if (calendar.utcOffset) {
        return calendar.utcOffset->count();
    }
    std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) {
        return std::nullopt;
    }
    return local.tm_gmtoff;
}

std::optional<LocalTime> localTime(const Calendar& calendar, Date date) {
    Platform::ClockSeconds utc = Platform::clockSeconds(date);
    auto offset = offsetAt(calendar, utc.seconds);
    if (!offset) {
        return std::nullopt;
    }
    return LocalTime{utc.seconds + *offset, utc.nanoseconds};
}

// The instant at which local time reads `local`.
std::optional<Date> instant(const Calendar& calendar, LocalTime local) {
    // Only a few weeks beyond either end of the date range matter (they clamp to that end); keeping the
    // local time near the range keeps the calendar arithmetic below well inside its integer types.
    constexpr std::int64_t margin = 28 * secondsPerDay;
    local.seconds =
        std::clamp(local.seconds, Platform::clockSeconds(Platform::earliestClockDate).seconds - margin,
                   Platform::clockSeconds(Platform::latestClockDate).seconds + margin);
    std::int64_t utc = 0;
    if (calendar.utcOffset) {
        utc = local.seconds - calendar.utcOffset->count();
    } else {
        sys_days day{days(floorDiv(local.seconds, secondsPerDay))};
        year_month_day ymd(day);
        std::int64_t rest = local.seconds - floorDiv(local.seconds, secondsPerDay) * secondsPerDay;
        std::tm fields{};
        fields.tm_year = static_cast<int>(ymd.year()) - 1900;
        fields.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
        fields.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
        fields.tm_hour = static_cast<int>(rest / 3600);
        fields.tm_min = static_cast<int>(rest / 60 % 60);
        fields.tm_sec = static_cast<int>(rest % 60);
        fields.tm_isdst = -1;
        std::time_t t = std::mktime(&fields);
        if (t == static_cast<std::time_t>(-1)) {
            return std::nullopt;
        }
        utc = t;
    }
    // The start or end of a week at either end of the date range may lie beyond it.
    return Platform::clockDate(utc, local.nanoseconds);
}

// 1 = Sunday … 7 = Saturday of a day counted from 1970-01-01, a Thursday.
int weekday(std::int64_t day) {
    return static_cast<int>(((day + 4) % 7 + 7) % 7) + 1;
}

} // namespace

Calendar Calendar::current() {
    return Calendar{Locale::current().firstWeekday, std::nullopt};
}

std::optional<Calendar::Interval> Calendar::weekInterval(Date date) const {
    if (firstWeekday < 1 || firstWeekday > 7) {
        return std::nullopt;
    }
    auto local = localTime(*this, date);
    if (!local) {
        return std::nullopt;
    }
    std::int64_t day = floorDiv(local->seconds, secondsPerDay);
    std::int64_t startDay = day - (weekday(day) - firstWeekday + 7) % 7;
    auto start = instant(*this, LocalTime{startDay * secondsPerDay, 0});
    auto end = instant(*this, LocalTime{(startDay + 7) * secondsPerDay, 0});
    if (!start || !end) {
        return std::nullopt;
    }
    return Interval{*start, *end};
}

std::optional<Date> Calendar::addingWeeks(std::int64_t weeks, Date date) const {
    auto local = localTime(*this, date);
    if (!local) {
        return std::nullopt;
    }
    // Far beyond the date range either way, whole weeks still land on one of its ends.
    constexpr std::int64_t weekLimit = std::int64_t{1} << 40;
    weeks = std::clamp(weeks, -weekLimit, weekLimit);
    local->seconds += weeks * 7 * secondsPerDay;
    return instant(*this, *local);
}

} // namespace Wrenbase
