#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace Platform {

// Dates are nanoseconds since 1970 in 64 bits, which reach from 1677-09-21 to 2262-04-11. Files, logs and
// settings can name instants outside that range (`touch -d 2300-01-01` works on ext4): every conversion from
// seconds into a date goes through these helpers, which clamp to the range instead of wrapping around, so a
// file from the far future stays in the future.
using ClockDate = std::chrono::system_clock::time_point;

inline constexpr ClockDate earliestClockDate = ClockDate::min();
inline constexpr ClockDate latestClockDate = ClockDate::max();

// Whole seconds and nanoseconds since 1970 (nanoseconds may lie outside 0...999,999,999).
ClockDate clockDate(std::int64_t seconds, std::int64_t nanoseconds = 0);

// Seconds since 1970 plus `epochOffset` whole seconds, as a floating-point number; absent for NaN.
std::optional<ClockDate> clockDateFromSeconds(double seconds, std::int64_t epochOffset = 0);

// Whole seconds since 1970 of a date, rounded down, and the nanoseconds past them (0...999,999,999).
struct ClockSeconds {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};
ClockSeconds clockSeconds(ClockDate date);

// Seconds of a date since 1970 plus `epochOffset` whole seconds, as a floating-point number (the reverse of
// clockDateFromSeconds(): a round trip stays within the clock's range).
double clockSecondsSince(ClockDate date, std::int64_t epochOffset = 0);

// Seconds from `from` to `to` (negative when `to` is earlier). Never overflows, even between the clock's two
// ends, where subtracting the dates themselves would.
double secondsBetween(ClockDate from, ClockDate to);

} // namespace Platform
