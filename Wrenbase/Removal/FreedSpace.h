#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/HashCombine.h"
#include "Wrenbase/Removal/Calendar.h"
#include "Wrenbase/Removal/DeletionLogEntry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Wrenbase {

// The space won back, as the deletion log tells it.
namespace FreedSpace {

// Bytes freed by entries dated within one calendar week.
struct Week {
    Date start; // first instant of the week
    std::int64_t bytes = 0;
    bool operator==(const Week&) const = default;
};

// 1, 10, 50, 100, 250, 500 and 1000 decimal gigabytes, ascending.
inline constexpr std::array<std::int64_t, 7> milestones = {
    1'000'000'000LL,   10'000'000'000LL,  50'000'000'000LL,    100'000'000'000LL,
    250'000'000'000LL, 500'000'000'000LL, 1'000'000'000'000LL,
};

// What one entry freed: items deleted or evicted, and the whole Trash when the application emptied it. Moves
// to the Trash count only when they are emptied or purged later; companions, skips and put backs free
// nothing.
std::int64_t freedBytes(const DeletionLogEntry& entry);

// One week per requested week, the last being the one that holds `now`, oldest first.
std::vector<Week> weeklyTotals(const std::vector<DeletionLogEntry>& entries, std::int64_t weeks, Date now,
                               const Calendar& calendar);

// The largest milestone m with oldTotal < m <= newTotal.
std::optional<std::int64_t> milestoneCrossed(std::int64_t oldTotal, std::int64_t newTotal);

// Sum that stays at the largest value instead of overflowing.
std::int64_t addingBytes(std::int64_t total, std::int64_t bytes);

} // namespace FreedSpace

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::FreedSpace::Week> {
    std::size_t operator()(const Wrenbase::FreedSpace::Week& week) const noexcept {
        std::size_t seed = 0;
        Wrenbase::hashValue(seed, week.start.time_since_epoch().count());
        Wrenbase::hashValue(seed, week.bytes);
        return seed;
    }
};
