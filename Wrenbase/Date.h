#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace Wrenbase {

// A point in time with nanosecond resolution: stamps compare exact instants.
using Date = std::chrono::system_clock::time_point;
using Seconds = std::chrono::duration<double>;

inline Date dateFromTimespec(std::int64_t seconds, std::uint32_t nanoseconds) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(seconds) +
                                                           std::chrono::nanoseconds(nanoseconds)));
}

} // namespace Wrenbase
