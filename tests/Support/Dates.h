#pragma once

#include "Wrenbase/Date.h"

#include <chrono>

// A UTC instant for tests that state their dates as calendar days.
inline Wrenbase::Date utc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
    using namespace std::chrono;
    return Wrenbase::Date(sys_days(year{y} / month{m} / day{d}) + hours(hour) + minutes(minute));
}
