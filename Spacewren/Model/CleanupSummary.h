#pragma once

#include "Spacewren/Model/ItemReport.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace Spacewren {

// The report of one cleanup, shown until the user dismisses it.
struct CleanupSummary {
    QUuid id;               // new for every report
    std::int64_t freed = 0; // allocated bytes deleted for good
    std::int64_t freeBefore = 0;
    std::int64_t freeAfter = 0;            // the volume's free bytes when the work ended
    std::int64_t capacity = 0;             // the volume's usable bytes then (the reserve left out)
    std::int64_t trashed = 0;              // bytes moved to the Trash
    std::optional<std::int64_t> milestone; // set later by the history reload when a milestone was crossed
    std::vector<ItemReport> items;         // in processing order
    QString heading; // what the cleanup was when it was one thing ("Uninstalled Figma"); empty otherwise

    // The items that were left alone, in order.
    std::vector<ItemReport> leftItems() const {
        std::vector<ItemReport> left;
        for (const auto& item : items) {
            if (item.outcome == ItemReport::Outcome::left) {
                left.push_back(item);
            }
        }
        return left;
    }

    bool operator==(const CleanupSummary&) const = default;
};

} // namespace Spacewren
