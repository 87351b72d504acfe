/*
 * Works out freed space from deletion log entries, keeping no state. freedBytes decides what one
 * entry counts for, addingBytes sums without wrapping, and weeklyTotals uses both to fill a run of
 * calendar weeks. milestoneCrossed stands apart and only compares two totals.
 */
#include "Wrenbase/Removal/FreedSpace.h"

#include "Wrenbase/Removal/InterruptedDeletion.h"

#include <limits>
#include <map>

namespace Wrenbase::FreedSpace {

std::int64_t freedBytes(const DeletionLogEntry& entry) {
    // An interrupted deletion, once settled, frees what it removed before it stopped.
    bool counts = entry.status == LogStatus::deleted || entry.status == LogStatus::evicted ||
                  entry.status == InterruptedDeletion::partlyDone ||
                  (entry.status == LogStatus::trashed && entry.mode == LogMode::emptyTrash);
    return counts && entry.bytes > 0 ? entry.bytes : 0;
}

std::int64_t addingBytes(std::int64_t total, std::int64_t bytes) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(total, bytes, &sum)) {
        // A sum can overflow only when both numbers have the same sign, so the sign of bytes tells
        // which end was passed.
        return bytes > 0 ? std::numeric_limits<std::int64_t>::max()
                         : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

std::vector<Week> weeklyTotals(const std::vector<DeletionLogEntry>& entries, std::int64_t weeks, Date now,
                               const Calendar& calendar) {
    if (weeks <= 0) {
        return {};
    }
    auto current = calendar.weekInterval(now);
    if (!current) {
        return {};
    }
    std::vector<Date> starts;
    // Three weeks give the offsets -2, -1 and 0, hence oldest first with the current week last.
    for (std::int64_t offset = -(weeks - 1); offset <= 0; ++offset) {
        if (auto start = calendar.addingWeeks(offset, current->start)) {
            starts.push_back(*start);
        }
    }
    if (starts.empty()) {
        return {};
    }
    std::map<Date, std::int64_t> sums;
    for (const auto& entry : entries) {
        if (entry.date < starts.front() || entry.date >= current->end) {
            continue;
        }
        std::int64_t bytes = freedBytes(entry);
        if (bytes <= 0) {
            continue;
        }
        if (auto week = calendar.weekInterval(entry.date)) {
            // The key is the start of the entry's week, which must equal a start computed by
            // addingWeeks for the lookup below to find it.
            sums[week->start] = addingBytes(sums[week->start], bytes);
        }
    }
    std::vector<Week> result;
    result.reserve(starts.size());
    for (Date start : starts) {
        auto found = sums.find(start);
        // A week without freed bytes still gets its place, with 0.
        result.push_back(Week{start, found == sums.end() ? 0 : found->second});
    }
    return result;
}

std::optional<std::int64_t> milestoneCrossed(std::int64_t oldTotal, std::int64_t newTotal) {
    // Searches from the largest down: going from 5 to 60 decimal gigabytes passes both 10 and 50,
    // and 50 is returned.
    for (auto m = milestones.rbegin(); m != milestones.rend(); ++m) {
        if (oldTotal < *m && *m <= newTotal) {
            return *m;
        }
    }
    return std::nullopt;
}

} // namespace Wrenbase::FreedSpace
