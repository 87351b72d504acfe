// Dates outside what 64-bit nanoseconds hold (before 1677-09-21, after 2262-04-11) clamp to that range
// wherever seconds become dates, and nothing built on them overflows.
#include "Platform/ClockDate.h"
#include "Platform/Trash.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/Calendar.h"
#include "Wrenbase/Removal/DeletionLog.h"
#include "Wrenbase/Removal/FreedSpace.h"
#include "Wrenbase/Removal/FreedTotal.h"
#include "Wrenbase/Scan/FileStamp.h"
#include "Wrenbase/Scan/FolderBrowser.h"
#include "Wrenbase/Scan/IdleCheck.h"

#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Wrenbase;
using namespace TestSupport;
using Platform::earliestClockDate;
using Platform::latestClockDate;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t year2300 = 10413792000;  // 2300-01-01T00:00:00Z
// About 2.45 billion seconds below the earliest second in range, -9223372036.
constexpr std::int64_t year1600 = -11676096000; // 1600-01-01T00:00:00Z

// Sets a file's modification time to whole seconds that the date type cannot hold.
void touchSeconds(const fs::path& path, std::int64_t seconds) {
    // The seconds go straight into the system's structure, since passing through `Date` and
    // `setModified` would already need a value the type can hold.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

TEST(ClockDate, ClampsToTheClocksRange) {
    EXPECT_EQ(Platform::clockDate(year2300), latestClockDate);
    EXPECT_EQ(Platform::clockDate(year1600), earliestClockDate);
    // The extra nanoseconds push further outward from the extreme seconds, so neither the
    // multiplication nor the addition may overflow before the clamp.
    EXPECT_EQ(Platform::clockDate(INT64_MAX, 999999999), latestClockDate);
    EXPECT_EQ(Platform::clockDate(INT64_MIN, -999999999), earliestClockDate);
    EXPECT_EQ(Platform::clockDate(1700000000LL, 5).time_since_epoch().count(), 1700000000000000005);
    // Seconds and nanoseconds are added with their signs: -1 s plus 999999999 ns is one nanosecond
    // before the epoch.
    EXPECT_EQ(Platform::clockDate(-1LL, 999999999).time_since_epoch().count(), -1);
    EXPECT_EQ(Platform::clockDateFromSeconds(1.5), Platform::clockDate(1LL, 500000000));
    // The second argument is the epoch the seconds count from: 10 - 0.25 = 9.75, which is 9 s and
    // 750000000 ns.
    EXPECT_EQ(Platform::clockDateFromSeconds(-0.25, 10), Platform::clockDate(9LL, 750000000));
    EXPECT_EQ(Platform::clockDateFromSeconds(1e300), latestClockDate);
    EXPECT_EQ(Platform::clockDateFromSeconds(-HUGE_VAL), earliestClockDate);
    // Infinity has a direction and clamps to an end, but NaN has none and gives no date.
    EXPECT_EQ(Platform::clockDateFromSeconds(std::nan("")), std::nullopt);
    // Both ends survive a round trip through floating-point seconds since another epoch (to what a double
    // holds of them).
    for (auto end : {earliestClockDate, latestClockDate}) {
        auto back = Platform::clockDateFromSeconds(Platform::clockSecondsSince(end, 978307200), 978307200);
        ASSERT_TRUE(back);
        // Near ten billion seconds neighbouring doubles lie almost two microseconds apart, so the
        // round trip can only be exact to about that, and 1e-5 leaves room for it.
        EXPECT_LT(std::abs(Platform::secondsBetween(end, *back)), 1e-5);
    }
    // The split rounds seconds down, so nanoseconds stay positive before the epoch: -2 and 250,
    // not -1 and -999999750.
    auto parts = Platform::clockSeconds(Platform::clockDate(-2LL, 250));
    EXPECT_EQ(parts.seconds, -2);
    EXPECT_EQ(parts.nanoseconds, 250);
    // The whole range is 2^64 ns, twice what a signed 64-bit count holds, so the difference cannot
    // be formed by subtracting the two dates as nanoseconds.
    EXPECT_NEAR(Platform::secondsBetween(earliestClockDate, latestClockDate), 18446744073.7, 1);
    EXPECT_NEAR(Platform::secondsBetween(latestClockDate, earliestClockDate), -18446744073.7, 1);
}

// Year 2300 in nanoseconds is about 1.04e19, past the limit of about 9.22e18. Wrapped around, it
// would land in 1715 and make a project just touched look long abandoned, so the idle checks must
// see the clamped date.
TEST(ClockDate, AFileFromTheFarFutureStaysInTheFuture) {
    TempDir dir;
    writeFile(dir / "project/src/main.c", "int main;");
    // The whole tree is made 30 days old first and the one file dated afterwards; the other order
    // would overwrite the far date.
    setModifiedTree(dir / "project", std::chrono::system_clock::now() - std::chrono::hours(24 * 30));
    touchSeconds(dir / "project/src/main.c", year2300);
    const Date now = std::chrono::system_clock::now();

    auto stamp = FileStamp::read(dir / "project/src/main.c");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->modified, latestClockDate);
    EXPECT_FALSE(IdleCheck::isIdle(dir / "project", now, 1000, {}, true));
    EXPECT_FALSE(IdleCheck::idleSize(dir / "project", now, 1000));
    auto entries = FolderBrowser::list(dir / "project/src");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].modified, latestClockDate);
}

TEST(ClockDate, DeletionLogDatesBeyondTheRangeClamp) {
    TempDir dir;
    writeFile(dir / "deletions.log", "2300-01-01T00:00:00Z\tdelete\t5\tdeleted\t/late\n"
                                     "1600-01-01T00:00:00Z\tdelete\t6\tdeleted\t/early\n"
                                     "9999-12-31T23:59:59Z\tdelete\t7\tdeleted\t/last\n");
    // The expected dates run late, early, late, so they read the same from either end of the log.
    auto read = DeletionLog(dir / "deletions.log").recent(10);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].date, latestClockDate);
    EXPECT_EQ(read[1].date, earliestClockDate);
    EXPECT_EQ(read[2].date, latestClockDate);
    // Written back, the ends of the range read as themselves, to the second.
    for (auto end : {earliestClockDate, latestClockDate}) {
        DeletionLogEntry entry{end, LogMode::delete_, 1, LogStatus::deleted, "/x", {}, {}};
        // Starts from an empty log, so `recent(1)` can only answer the entry appended in this
        // round.
        fs::remove(dir / "deletions.log");
        DeletionLog(dir / "deletions.log").append({entry});
        auto back = DeletionLog(dir / "deletions.log").recent(1);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_LT(std::abs(Platform::secondsBetween(end, back[0].date)), 1.0);
    }
}

TEST(ClockDate, FreedTotalRoundTripsAtBothEnds) {
    // The full range, then a range of no length at each end.
    for (auto [since, through] :
         {std::pair{earliestClockDate, latestClockDate}, std::pair{latestClockDate, latestClockDate},
          std::pair{earliestClockDate, earliestClockDate}}) {
        FreedTotal total{42, since, through};
        auto back = FreedTotal::fromJSON(total.toJSON());
        ASSERT_TRUE(back) << total.toJSON();
        EXPECT_EQ(back->bytes, 42);
        EXPECT_LT(std::abs(Platform::secondsBetween(*back->since, since)), 1e-5) << total.toJSON();
        EXPECT_LT(std::abs(Platform::secondsBetween(*back->countedThrough, through)), 1e-5) << total.toJSON();
    }
    // 1e12 seconds is more than 31,000 years, so both values lie far outside the range and each
    // must clamp to its own end instead of making the JSON unreadable.
    EXPECT_EQ(FreedTotal::fromJSON(R"({"bytes":1,"since":-1e12,"countedThrough":1e12})"),
              (FreedTotal{1, earliestClockDate, latestClockDate}));
}

TEST(ClockDate, WeeksNearEitherEndStayDefined) {
    const DeletionLogEntry freed{latestClockDate, LogMode::delete_, 100, LogStatus::deleted, "/x", {}, {}};
    for (const Calendar& calendar :
         {Calendar{2, std::chrono::seconds(0)}, Calendar{1, std::chrono::hours(14)},
          Calendar{7, -std::chrono::hours(12)}, Calendar{1, std::nullopt}}) {
        // A date six days from an end can share its seven-day week with instants beyond that end,
        // so the week's bounds need clamping there as well as at the end itself.
        for (Date date : {earliestClockDate, earliestClockDate + std::chrono::hours(24 * 6), latestClockDate,
                          latestClockDate - std::chrono::hours(24 * 6)}) {
            auto week = calendar.weekInterval(date);
            ASSERT_TRUE(week);
            EXPECT_LE(week->start, date);
            // Compared inclusively, because for a date at the very end of the range no later week
            // end can be represented.
            EXPECT_LE(date, week->end);
            // Seven days times such a count overflows long before the date is reached; a clamped
            // date must still come back, not an absent one.
            EXPECT_TRUE(calendar.addingWeeks(INT64_MAX, date));
            EXPECT_TRUE(calendar.addingWeeks(INT64_MIN, date));
        }
        auto weeks = FreedSpace::weeklyTotals({freed}, 16, latestClockDate, calendar);
        EXPECT_FALSE(weeks.empty());
        // Seen from the early end, the one entry lies about 584 years ahead; the weeks must still
        // be listed.
        weeks = FreedSpace::weeklyTotals({freed}, 16, earliestClockDate, calendar);
        EXPECT_FALSE(weeks.empty());
    }
}

TEST(ClockDate, TrashInfoDatesBeyondTheRangeClamp) {
    TempDir dir;
    fs::path trash = dir / "data/Trash";
    fs::create_directories(trash / "files");
    const std::pair<const char*, Date> cases[] = {
        {"2300-01-01T00:00:00", latestClockDate},
        {"9999-12-31T23:59:59", latestClockDate},
        {"1600-01-01T00:00:00", earliestClockDate},
    };
    for (const auto& [text, expected] : cases) {
        // Only the info file is written, with its folder made by `writeFile`; the trashed item
        // itself never exists, so the date comes from the text alone. Each round overwrites the
        // last.
        fs::path item = trash / "files/item";
        writeFile(Platform::trashInfoPath(item),
                  std::string("[Trash Info]\nPath=/a\nDeletionDate=") + text + "\n");
        auto read = Platform::readTrashInfo(item);
        ASSERT_TRUE(read && read->deletionDate) << text;
        EXPECT_EQ(*read->deletionDate, expected) << text;
    }
}
