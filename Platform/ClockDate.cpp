/*
 * Converts between the clock's 64-bit nanosecond count and seconds, whole or floating-point.
 * Conversions into a date build the count in 128 bits and pass through one clamping step. Those
 * out of a date first split it into floored seconds and a non-negative rest, then calculate with
 * these parts.
 */
#include "Platform/ClockDate.h"

#include <cmath>
#include <type_traits>

namespace Platform {

namespace {

static_assert(std::is_same_v<ClockDate::duration, std::chrono::nanoseconds>,
              "the clock counts nanoseconds in 64 bits");

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

ClockDate fromWide(__int128 nanoseconds) {
    if (nanoseconds <= static_cast<__int128>(earliestClockDate.time_since_epoch().count())) {
        return earliestClockDate;
    }
    if (nanoseconds >= static_cast<__int128>(latestClockDate.time_since_epoch().count())) {
        return latestClockDate;
    }
    return ClockDate(std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds)));
}

} // namespace

ClockDate clockDate(std::int64_t seconds, std::int64_t nanoseconds) {
    return fromWide(static_cast<__int128>(seconds) * nanosecondsPerSecond + nanoseconds);
}

std::optional<ClockDate> clockDateFromSeconds(double seconds, std::int64_t epochOffset) {
    if (std::isnan(seconds)) {
        return std::nullopt;
    }
    // Far beyond the range either way (infinities included) before anything is converted to an integer.
    constexpr double beyond = 1e11;
    // The clock's ends lie near 9.2e9 seconds either way, and casting a double too large for
    // int64_t is undefined.
    if (seconds >= beyond || seconds <= -beyond) {
        return seconds > 0 ? latestClockDate : earliestClockDate;
    }
    double whole = std::floor(seconds);
    // Rounding can give a full 1,000,000,000, which the sum below carries into the next second.
    auto fraction = static_cast<std::int64_t>(std::llround((seconds - whole) * 1e9));
    return fromWide((static_cast<__int128>(static_cast<std::int64_t>(whole)) + epochOffset) *
                        nanosecondsPerSecond +
                    fraction);
}

ClockSeconds clockSeconds(ClockDate date) {
    std::int64_t count = date.time_since_epoch().count();
    std::int64_t seconds = count / nanosecondsPerSecond;
    std::int64_t rest = count % nanosecondsPerSecond;
    // Division truncates toward zero: a count of -1 gives 0 and -1, turned here into -1 and
    // 999,999,999.
    if (rest < 0) {
        seconds -= 1;
        rest += nanosecondsPerSecond;
    }
    return ClockSeconds{seconds, rest};
}

double clockSecondsSince(ClockDate date, std::int64_t epochOffset) {
    ClockSeconds parts = clockSeconds(date);
    return static_cast<double>(parts.seconds - epochOffset) + static_cast<double>(parts.nanoseconds) / 1e9;
}

double secondsBetween(ClockDate from, ClockDate to) {
    ClockSeconds a = clockSeconds(from);
    ClockSeconds b = clockSeconds(to);
    // The nanosecond part may be negative: from 1.9 s to 3.1 s gives 2 - 0.8 = 1.2.
    return static_cast<double>(b.seconds - a.seconds) +
           static_cast<double>(b.nanoseconds - a.nanoseconds) / 1e9;
}

} // namespace Platform
