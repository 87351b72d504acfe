#pragma once

#include "Platform/ClockDate.h"

#include <chrono>
#include <cstdint>
#include <ctime>

namespace Wrenbase {

// A point in time with nanosecond resolution: stamps compare exact instants.
using Date = std::chrono::system_clock::time_point;
using Seconds = std::chrono::duration<double>;

// A file system's timestamp as a date, clamped to the range the date type holds.
inline Date dateFromTimespec(std::int64_t seconds, std::int64_t nanoseconds) {
    return Platform::clockDate(seconds, nanoseconds);
}

} // namespace Wrenbase
