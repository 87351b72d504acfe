#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Spacewren {

// What the cleanup report shows: the model's cleanup summary as plain values, filled in by the window that
// presents the report.
struct CleanupReport {
    // One item of the cleanup and what happened to it.
    struct Item {
        enum class Outcome { deleted, trashed, left };
        std::string id;
        std::string path;
        std::int64_t bytes = 0;
        Outcome outcome = Outcome::deleted;
        QString reason; // already localised; only for `left`
    };

    std::int64_t freed = 0;
    std::int64_t freeBefore = 0;
    std::int64_t freeAfter = 0;
    std::int64_t capacity = 0;
    std::int64_t trashed = 0;
    std::optional<std::int64_t> milestone;
    std::vector<Item> items;
    QString heading; // already localised; empty for a cleanup of many things

    // The items left alone, in the order of the cleanup.
    std::vector<Item> leftItems() const {
        std::vector<Item> left;
        for (const Item& item : items) {
            if (item.outcome == Item::Outcome::left) {
                left.push_back(item);
            }
        }
        return left;
    }
};

} // namespace Spacewren
