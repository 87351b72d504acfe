#pragma once

#include "Wrenbase/Removal/SkippedItem.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Wrenbase {

// The outcome of one removal.
struct RemovalResult {
    std::vector<CleanupCandidate> trashed; // removed, to the Trash or for good, in processing order
    // The guard's refusals in candidate order, then the remover's own notFound and changed skips.
    std::vector<SkippedItem> skipped;
    std::vector<CleanupCandidate> failed; // their move or deletion failed
    std::int64_t logFailures = 0;         // outcome lines (companions' included) that could not be written
    // Why the removal stopped, for the user ("the deletion log is held by another program"): nothing was
    // removed after the first failed item.
    std::optional<std::string> failure;

    bool operator==(const RemovalResult&) const = default;
};

} // namespace Wrenbase
