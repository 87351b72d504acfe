/*
 * A plain value type without behaviour, carried by ScanEvent::Finished at the end of a scan. Its
 * maps and sets are ordered, so equal contents are walked in the same sequence.
 */
#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/Category.h"
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/VolumeUsage.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Wrenbase {

// The result of one whole-disk scan.
struct ScanSnapshot {
    VolumeUsage volume;
    std::map<Category, std::int64_t> categories;
    std::vector<CleanupCandidate> candidates;
    Date date;
    std::set<Category> unreadable;
    std::set<Category> partial;
    std::map<std::string, std::int64_t> folders; // folder path → bytes
};

} // namespace Wrenbase
