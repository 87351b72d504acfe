#pragma once

#include "Wrenbase/Removal/SkipReason.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

namespace Wrenbase {

// A candidate that was left alone, and why.
struct SkippedItem {
    CleanupCandidate candidate;
    SkipReason reason;

    bool operator==(const SkippedItem&) const = default;
};

} // namespace Wrenbase
