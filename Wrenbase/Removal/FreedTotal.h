#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/HashCombine.h"
#include "Wrenbase/Removal/DeletionLogEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Wrenbase {

// The lifetime total of freed bytes. The log keeps only two generations, so the total is stored apart from it
// and grows only by entries newer than those already counted.
struct FreedTotal {
    std::int64_t bytes = 0;
    std::optional<Date> since;          // the earliest entry that added bytes
    std::optional<Date> countedThrough; // entries at or before it are never counted again

    // Counts the entries, in any order, that are newer than countedThrough.
    void add(const std::vector<DeletionLogEntry>& entries);

    // {"bytes": integer, "since": seconds, "countedThrough": seconds}, dates as seconds since
    // 2001-01-01 00:00:00 UTC and left out when absent.
    std::string toJSON() const;
    // Absent when the text is not such an object; "since" and "countedThrough" may be missing or null.
    static std::optional<FreedTotal> fromJSON(std::string_view json);

    bool operator==(const FreedTotal&) const = default;
};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::FreedTotal> {
    std::size_t operator()(const Wrenbase::FreedTotal& total) const noexcept {
        auto count = [](const std::optional<Wrenbase::Date>& date) {
            return date ? std::optional<std::int64_t>(date->time_since_epoch().count()) : std::nullopt;
        };
        std::size_t seed = 0;
        Wrenbase::hashValue(seed, total.bytes);
        Wrenbase::hashValue(seed, count(total.since));
        Wrenbase::hashValue(seed, count(total.countedThrough));
        return seed;
    }
};
