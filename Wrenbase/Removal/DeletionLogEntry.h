#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/HashCombine.h"
#include "Wrenbase/Removal/LogMode.h"
#include "Wrenbase/Removal/LogStatus.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Wrenbase {

// One event of the deletion log.
struct DeletionLogEntry {
    Date date;    // when it was logged; the log keeps whole seconds
    LogMode mode; // the operation that produced it
    std::int64_t bytes = 0;
    LogStatus status;                     // the outcome for this item
    std::string path;                     // where the item was (for put back: where it went back to)
    std::optional<std::string> trashPath; // where it went in the Trash
    std::optional<std::string> reason;    // why it was skipped or failed

    bool operator==(const DeletionLogEntry&) const = default;
};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::DeletionLogEntry> {
    std::size_t operator()(const Wrenbase::DeletionLogEntry& entry) const noexcept {
        std::size_t seed = 0;
        Wrenbase::hashValue(seed, entry.date.time_since_epoch().count());
        Wrenbase::hashValue(seed, entry.mode);
        Wrenbase::hashValue(seed, entry.bytes);
        Wrenbase::hashValue(seed, entry.status);
        Wrenbase::hashValue(seed, entry.path);
        Wrenbase::hashValue(seed, entry.trashPath);
        Wrenbase::hashValue(seed, entry.reason);
        return seed;
    }
};
