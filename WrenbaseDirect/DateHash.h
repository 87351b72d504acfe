#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/HashCombine.h"

#include <cstddef>
#include <optional>

namespace WrenbaseDirect {

// Hashes a date by its exact instant; an absent date hashes apart from every present one.
inline void hashDate(std::size_t& seed, const std::optional<Wrenbase::Date>& date) {
    std::optional<Wrenbase::Date::rep> ticks;
    if (date) {
        ticks = date->time_since_epoch().count();
    }
    Wrenbase::hashValue(seed, ticks);
}

} // namespace WrenbaseDirect
