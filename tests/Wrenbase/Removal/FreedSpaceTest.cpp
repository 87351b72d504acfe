/*
 * Checks how log entries are turned into freed bytes, how a growing total meets milestones, and
 * how the bytes are summed by calendar week. An entry's mode and status together decide whether
 * its size counts. The weekly totals apply the same rule to each entry and place it by its date,
 * using a calendar whose first weekday moves the week borders. The result runs from the oldest
 * week to the current one and includes weeks without any bytes.
 */
#include "Wrenbase/Removal/FreedSpace.h"
#include "Support/Dates.h"
#include "Support/LogEntries.h"

#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace std::chrono;
using FreedSpace::Week;

namespace {

// Mode and status are chosen so that the whole size counts as freed; tests of the weekly sums then
// depend on the date alone.
DeletionLogEntry deleted(Date date, std::int64_t bytes) {
    return logEntry(date, LogMode::delete_, LogStatus::deleted, bytes);
}

} // namespace

TEST(FreedSpace, FreedBytesOfOneEntry) {
    struct Case {
        LogMode mode;
        LogStatus status;
        std::int64_t bytes;
        std::int64_t freed;
    };
    // The status deleted counts under any of the modes tried, even an unknown one. The status
    // trashed counts just when the Trash is emptied, since moving an item there frees nothing. The
    // "-with" statuses count as 0, and so does a negative size. Status text is compared exactly,
    // so "Deleted" is not "deleted".
    std::vector<Case> cases = {
        {LogMode::trash, LogStatus::trashed, 50, 0},
        {LogMode::emptyTrash, LogStatus::trashed, 50, 50},
        {LogMode::delete_, LogStatus::deleted, 70, 70},
        {LogMode::purge, LogStatus::deleted, 70, 70},
        {LogMode("something-new"), LogStatus::deleted, 70, 70},
        {LogMode::evict, LogStatus::evicted, 30, 30},
        {LogMode::evict, LogStatus::evicted, -30, 0},
        {LogMode::delete_, LogStatus::deleted, 0, 0},
        {LogMode::delete_, LogStatus::deletedWith, 70, 0},
        {LogMode::trash, LogStatus::trashedWith, 70, 0},
        {LogMode::putBack, LogStatus::restored, 70, 0},
        {LogMode::delete_, LogStatus::skipped, 70, 0},
        {LogMode::delete_, LogStatus::failed, 70, 0},
        {LogMode::emptyTrash, LogStatus::skipped, 70, 0},
        {LogMode::delete_, LogStatus("Deleted"), 70, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FreedSpace::freedBytes(logEntry(utc(2025, 1, 1), c.mode, c.status, c.bytes)), c.freed)
            << c.mode.rawValue << " " << c.status.rawValue << " " << c.bytes;
    }
}

TEST(FreedSpace, MilestoneCrossed) {
    struct Case {
        std::int64_t oldTotal;
        std::int64_t newTotal;
        std::optional<std::int64_t> crossed;
    };
    // A milestone is crossed when the old total is below it and the new one has reached it, so
    // starting on it does not count again. If several are passed at once, the highest is given:
    // from 0 to just over 10^12 yields 10^12, not 10^9. A falling total crosses none.
    std::vector<Case> cases = {
        {999'999'999, 1'000'000'000, 1'000'000'000},
        {1'000'000'000, 1'000'000'000, std::nullopt},
        {1'000'000'000, 9'999'999'999, std::nullopt},
        {5'000'000'000, 60'000'000'000, 50'000'000'000},
        {60'000'000'000, 5'000'000'000, std::nullopt},
        {0, 1'000'000'000'001, 1'000'000'000'000},
        {0, 999'999'999, std::nullopt},
        {1'000'000'000'000, INT64_MAX, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FreedSpace::milestoneCrossed(c.oldTotal, c.newTotal), c.crossed)
            << c.oldTotal << " -> " << c.newTotal;
    }
}

TEST(FreedSpace, WeeklyTotalsAcrossTheYearFollowTheFirstWeekday) {
    // Now: Wednesday 8 January 2025, midday.
    Date now = utc(2025, 1, 8, 12);
    // The amounts 1, 2, 4 and 8 give a different sum for each combination, so a wrong week total
    // tells which entries were put there. The amounts that must not count are far larger and would
    // stand out.
    std::vector<DeletionLogEntry> entries = {
        deleted(utc(2025, 1, 5, 10), 1),                                       // a Sunday
        deleted(utc(2024, 12, 30, 9), 2),                                      // a Monday
        deleted(utc(2024, 12, 28, 9), 4),                                      // a Saturday
        logEntry(utc(2024, 12, 31), LogMode::trash, LogStatus::trashed, 1000), // frees nothing
        logEntry(utc(2025, 1, 7), LogMode::emptyTrash, LogStatus::trashed, 8), // the Trash emptied
        deleted(utc(2025, 1, 20), 5000),                                       // after the current week
        deleted(utc(2024, 9, 1), 7000),                                        // before the first week
    };
    struct Case {
        const char* name;
        int firstWeekday;
        Date currentStart;
        std::vector<std::pair<Date, std::int64_t>> sums; // weeks with bytes
    };
    // Sunday 5 January opens the current week when weeks start on Sunday, but closes the previous
    // one when they start on Monday, so its 1 byte moves from the sum with 8 to the sum with 2.
    std::vector<Case> cases = {
        {"Sunday first",
         1,
         utc(2025, 1, 5),
         {{utc(2025, 1, 5), 1 + 8}, {utc(2024, 12, 29), 2}, {utc(2024, 12, 22), 4}}},
        {"Monday first",
         2,
         utc(2025, 1, 6),
         {{utc(2025, 1, 6), 8}, {utc(2024, 12, 30), 1 + 2}, {utc(2024, 12, 23), 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = FreedSpace::weeklyTotals(entries, 16, now, Calendar{c.firstWeekday, seconds(0)});
        ASSERT_EQ(result.size(), 16u);
        std::int64_t total = 0;
        for (std::size_t i = 0; i < result.size(); ++i) {
            // Index 15 is the current week and index 0 lies 15 weeks earlier. The subtraction is
            // unsigned but cannot wrap, as the size was asserted to be 16.
            EXPECT_EQ(result[i].start, c.currentStart - weeks(15 - i)) << i;
            total += result[i].bytes;
        }
        // 1 + 2 + 4 + 8: together with the sums below this shows that the remaining weeks hold 0.
        EXPECT_EQ(total, 15);
        for (const auto& [weekStart, bytes] : c.sums) {
            // Copied: clang 14 cannot capture a structured binding.
            const Date start = weekStart;
            auto found =
                std::find_if(result.begin(), result.end(), [&](const Week& w) { return w.start == start; });
            // Must stop the test here, because the next line dereferences the iterator.
            ASSERT_NE(found, result.end());
            EXPECT_EQ(found->bytes, bytes);
        }
    }
}

TEST(FreedSpace, WeeklyTotalsEdges) {
    Date now = utc(2025, 1, 8, 12);
    Calendar monday{2, seconds(0)};
    // A week includes its first instant and excludes the first instant of the next. With one week
    // asked for, that leaves 1 + 2 = 3.
    std::vector<DeletionLogEntry> entries = {
        deleted(utc(2025, 1, 6), 1),                    // first instant of the current week
        deleted(utc(2025, 1, 13) - nanoseconds(1), 2),  // last instant of the current week
        deleted(utc(2025, 1, 13), 4),                   // the next week
        deleted(utc(2024, 12, 30) - nanoseconds(1), 8), // before the only week asked for
    };
    EXPECT_TRUE(FreedSpace::weeklyTotals(entries, 0, now, monday).empty());
    EXPECT_TRUE(FreedSpace::weeklyTotals(entries, -3, now, monday).empty());
    // A first weekday of 9 gives no week interval, and without one there are no totals at all, not
    // 16 empty weeks.
    EXPECT_TRUE(FreedSpace::weeklyTotals(entries, 16, now, Calendar{9, seconds(0)}).empty());
    EXPECT_EQ(FreedSpace::weeklyTotals(entries, 1, now, monday), (std::vector<Week>{{utc(2025, 1, 6), 3}}));
    // Weeks come from the calendar and not from the entries, so an empty log still gives both
    // weeks with 0 bytes.
    EXPECT_EQ(FreedSpace::weeklyTotals({}, 2, now, monday),
              (std::vector<Week>{{utc(2024, 12, 30), 0}, {utc(2025, 1, 6), 0}}));
}
