/*
 * Feeds timed readings of free disk space to FillRateMonitor and checks the rate of filling it
 * derives. Readings pass through record, which drops those older than the window, ignores one
 * dated before the last, and starts over after a large rise in free space. bytesPerHour then works
 * from the samples that remain, and isFillingFaster compares that rate with a threshold. Dates are
 * offsets in seconds from one fixed start, so no test depends on the clock.
 */
#include "Wrenbase/Rules/FillRateMonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Wrenbase;

namespace {

const Date start = dateFromTimespec(1'700'000'000, 0);

Date at(double seconds) {
    return start + std::chrono::duration_cast<Date::duration>(Seconds(seconds));
}

struct Reading {
    double seconds;
    std::int64_t freeBytes;
};

// Readings must be listed oldest first, since record ignores a date earlier than the last one.
FillRateMonitor monitorWith(double window, const std::vector<Reading>& readings) {
    FillRateMonitor monitor(window);
    for (const Reading& reading : readings) {
        monitor.record(reading.freeBytes, at(reading.seconds));
    }
    return monitor;
}

} // namespace

TEST(FillRateMonitor, WindowIsNeverNegative) {
    EXPECT_EQ(FillRateMonitor(3600).window, 3600);
    EXPECT_EQ(FillRateMonitor(-5).window, 0);
    // NaN compares false with everything, so a plain test for a negative window would let it
    // through.
    EXPECT_EQ(FillRateMonitor(std::nan("")).window, 0);
    EXPECT_TRUE(FillRateMonitor(3600).samples.empty());
}

// The rate is the free space lost between the first and last sample, scaled to an hour, and is
// positive while the disk fills. One byte lost in 1440 seconds is 3600 / 1440 = 2.5, expected as
// 3. In the last case the history restarts at second 700, so 1300 is the first date that completes
// ten minutes: 1,000,000,001 bytes lost in 600 seconds, times 6, gives 6,000,000,006.
TEST(FillRateMonitor, RateFromReadings) {
    constexpr std::int64_t gb = 100'000'000'000;
    struct Case {
        const char* what;
        std::vector<Reading> readings;
        std::optional<std::int64_t> rate;
    };
    const Case cases[] = {
        {"no readings", {}, std::nullopt},
        {"one reading", {{0, gb}}, std::nullopt},
        {"span short of ten minutes", {{0, gb}, {599, gb - 1'000'000}}, std::nullopt},
        {"ten minutes", {{0, gb}, {600, gb - 1'000'000}}, 6'000'000},
        {"half rounds away from zero when filling", {{0, gb}, {1440, gb - 1}}, 3},
        {"half rounds away from zero when freeing", {{0, gb}, {1440, gb + 1}}, -3},
        {"slow growth is a negative rate",
         {{0, gb}, {600, gb + 500'000'000}, {1200, gb + 1'000'000'000}},
         -3'000'000'000},
        {"first and last readings decide", {{0, gb}, {300, gb - 999}, {900, gb - 900'000}}, 3'600'000},
        {"rise of exactly the limit keeps the history", {{0, gb}, {700, gb + 1'000'000'000}}, -5'142'857'143},
        {"larger rise restarts the history", {{0, gb}, {700, gb + 1'000'000'001}}, std::nullopt},
        {"after a restart ten new minutes are needed",
         {{0, gb}, {700, gb + 1'000'000'001}, {1299, gb}},
         std::nullopt},
        {"ten minutes after a restart",
         {{0, gb}, {700, gb + 1'000'000'001}, {1299, gb}, {1300, gb}},
         6'000'000'006},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monitorWith(3600, c.readings).bytesPerHour(), c.rate) << c.what;
    }
}

TEST(FillRateMonitor, WindowTrimsOldReadingsButKeepsTheEdge) {
    // The newest reading, at 4000, puts the cutoff at 400, so the one at 0 goes.
    auto monitor = monitorWith(3600, {{0, 1000}, {1800, 900}, {4000, 800}});
    ASSERT_EQ(monitor.samples.size(), 2u);
    EXPECT_EQ(monitor.samples[0], (FillRateMonitor::Sample{at(1800), 900}));
    EXPECT_EQ(monitor.samples[1], (FillRateMonitor::Sample{at(4000), 800}));

    // A reading exactly a window older than the newest stays.
    auto edge = monitorWith(3600, {{400, 1000}, {4000, 800}});
    EXPECT_EQ(edge.samples.size(), 2u);

    // An infinite window keeps everything.
    auto forever = monitorWith(std::numeric_limits<double>::infinity(), {{0, 10}, {1e9, 5}});
    EXPECT_EQ(forever.samples.size(), 2u);
}

TEST(FillRateMonitor, ReadingFromThePastIsIgnoredEntirely) {
    auto monitor = monitorWith(3600, {{0, 1000}, {3000, 900}});
    auto before = monitor;
    monitor.record(1, at(2999)); // earlier than the last reading: no append, no trimming
    EXPECT_EQ(monitor, before);

    monitor.record(850, at(3000)); // same date as the last reading is accepted
    EXPECT_EQ(monitor.samples.size(), 3u);
}

TEST(FillRateMonitor, ExtremeValuesNeverWrap) {
    // A difference that does not fit in 64 bits counts as no rise.
    auto monitor = monitorWith(3600, {{0, std::numeric_limits<std::int64_t>::min()},
                                      {600, std::numeric_limits<std::int64_t>::max()}});
    EXPECT_EQ(monitor.samples.size(), 2u);
    // Such a rate does not fit a count either.
    EXPECT_EQ(monitor.bytesPerHour(), std::nullopt);

    // Over exactly an hour the rate equals the drop, 2^63 - 1. As a double that rounds to 2^63,
    // one past the largest std::int64_t, so it could not be cast back; no rate is expected
    // instead.
    auto falling = monitorWith(3600, {{0, std::numeric_limits<std::int64_t>::max()}, {3600, 0}});
    EXPECT_EQ(falling.bytesPerHour(), std::nullopt);
}

TEST(FillRateMonitor, FillingFasterNeedsAPositiveThresholdAndARate) {
    auto monitor = monitorWith(3600, {{0, 10'000'000}, {600, 9'000'000}}); // 6,000,000 per hour
    struct Case {
        std::int64_t threshold;
        bool expected;
    };
    const Case cases[] = {{6'000'000, true}, {5'999'999, true}, {6'000'001, false}, {0, false}, {-1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(monitor.isFillingFaster(c.threshold), c.expected) << c.threshold;
    }
    EXPECT_FALSE(FillRateMonitor(3600).isFillingFaster(1));
    // A negative rate is never at a positive threshold; a non-positive threshold is always false.
    auto freeing = monitorWith(3600, {{0, 0}, {600, 1000}});
    EXPECT_FALSE(freeing.isFillingFaster(0));
    // The rate here is -6000, which is above -10,000, so a bare comparison would say true.
    EXPECT_FALSE(freeing.isFillingFaster(-10'000));
}

TEST(FillRateMonitor, EqualityComparesSamplesInOrderAndWindow) {
    auto a = monitorWith(3600, {{0, 1}, {10, 2}});
    EXPECT_EQ(a, monitorWith(3600, {{0, 1}, {10, 2}}));
    // Both samples fit in 1800 seconds too, so only the window differs.
    EXPECT_NE(a, monitorWith(1800, {{0, 1}, {10, 2}}));
    EXPECT_NE(a, monitorWith(3600, {{0, 1}, {10, 3}}));
    EXPECT_NE(a, monitorWith(3600, {{0, 1}}));
}
