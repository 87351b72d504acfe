/*
 * Checks the short texts that tell why a simulator device or runtime may still be wanted. Both
 * badge functions try their reasons in a fixed order and return the first that applies, or no
 * value. Recent use is counted in whole days within a window, 30 days throughout these tests, and
 * runtimes are matched to the installed SDKs by platform and the first two version numbers.
 */
#include "WrenbaseDirect/SimulatorBadges.h"

#include <gtest/gtest.h>

using namespace WrenbaseDirect;
using namespace std::chrono_literals;

namespace {

// A fixed moment instead of the clock, so that ages right at the edge of the window give the same
// result on each run.
const Wrenbase::Date badgeNow = Wrenbase::Date(std::chrono::seconds(1'700'000'000));

SimulatorDevice device(std::string name, std::string runtime, std::optional<Wrenbase::Date> lastUsed,
                       bool booted = false) {
    SimulatorDevice d;
    // Has to be built before the next line moves `name` away.
    d.udid = name + "-id";
    d.name = std::move(name);
    d.runtime = std::move(runtime);
    d.isBooted = booted;
    d.lastUsed = lastUsed;
    return d;
}

SimulatorRuntime runtime(std::string name, bool deletable = true,
                         std::optional<Wrenbase::Date> lastUsed = {}) {
    SimulatorRuntime r;
    // Uses `name` before it is moved from, as in `device`.
    r.identifier = "rt-" + name;
    r.name = std::move(name);
    r.deletable = deletable;
    r.lastUsed = lastUsed;
    return r;
}

} // namespace

TEST(SimulatorBadges, DaysSinceUseWindowAndRounding) {
    struct Case {
        Wrenbase::Date::duration ago;
        std::optional<std::int64_t> days;
    };
    // The window includes its last moment: exactly 30 days gives 30, one second more gives no
    // value. Days are cut down, not rounded, so 47 h 59 min is 1. A negative age, meaning a date
    // in the future, counts as 0.
    const Case cases[] = {
        {30 * 24h, 30},   {30 * 24h + 1s, std::nullopt}, {23h, 0}, {25h, 1}, {-5h, 0}, {0s, 0},
        {47h + 59min, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(daysSinceUse(badgeNow - c.ago, badgeNow, 30), c.days)
            << std::chrono::duration_cast<std::chrono::seconds>(c.ago).count();
    }
}

TEST(SimulatorBadges, DeviceBadgeOrder) {
    // Running, paired and recently used all at once, to show that running comes first. The next
    // device is the same but not booted, and there the pairing beats the recent use.
    auto booted = device("Phone", "iOS 17.2", badgeNow - 1h, true);
    booted.pairedWith = "Watch";
    EXPECT_EQ(deviceBadges(booted, badgeNow, 30), "Running now");

    auto paired = device("Phone", "iOS 17.2", badgeNow - 1h);
    paired.pairedWith = "Watch";
    EXPECT_EQ(deviceBadges(paired, badgeNow, 30), "Paired with Watch");

    EXPECT_EQ(deviceBadges(device("A", "iOS 17.2", badgeNow - 23h), badgeNow, 30), "Used today");
    EXPECT_EQ(deviceBadges(device("A", "iOS 17.2", badgeNow + 2h), badgeNow, 30), "Used today");
    EXPECT_EQ(deviceBadges(device("A", "iOS 17.2", badgeNow - 25h), badgeNow, 30), "Used 1 day ago");
    EXPECT_EQ(deviceBadges(device("A", "iOS 17.2", badgeNow - 30 * 24h), badgeNow, 30), "Used 30 days ago");
    // One second outside the window, and the badge disappears instead of showing a larger number.
    EXPECT_EQ(deviceBadges(device("A", "iOS 17.2", badgeNow - 30 * 24h - 1s), badgeNow, 30), std::nullopt);
    EXPECT_EQ(deviceBadges(device("A", "iOS 17.2", std::nullopt), badgeNow, 30), std::nullopt);
}

TEST(SimulatorBadges, RuntimeNameParts) {
    using Parts = std::optional<std::pair<std::string, std::string>>;
    // A third version number is dropped, so `iOS 17.2.1` and `iOS 17.2` give equal parts.
    EXPECT_EQ(runtimeNameParts("iOS 17.2.1"), Parts({"iOS", "17.2"}));
    EXPECT_EQ(runtimeNameParts("watchOS 18"), Parts({"watchOS", "18"}));
    // Repeated blanks count as one, and the empty piece between the two dots is skipped.
    EXPECT_EQ(runtimeNameParts("  tvOS   17..4 "), Parts({"tvOS", "17.4"}));
    EXPECT_EQ(runtimeNameParts("iOS"), std::nullopt);
}

TEST(SimulatorBadges, RuntimeBadgeOrder) {
    std::vector<SimulatorDevice> none;
    std::set<std::string> noSDK;
    // Not deletable wins even over a booted device.
    std::vector<SimulatorDevice> bootedOn = {device("Phone", "iOS 17.2", badgeNow, true)};
    EXPECT_EQ(runtimeBadges(runtime("iOS 17.2", false), bootedOn, noSDK, badgeNow, 30), "Comes with Xcode");
    EXPECT_EQ(runtimeBadges(runtime("iOS 17.2"), bootedOn, noSDK, badgeNow, 30),
              "A simulator on it is running");
    // A booted device of another runtime does not count.
    EXPECT_EQ(runtimeBadges(runtime("iOS 17.4"), bootedOn, noSDK, badgeNow, 30), std::nullopt);

    // The SDK `iOS 17.2.1` and the runtime `iOS 17.2` both reduce to iOS and 17.2, hence the
    // match. The same number on tvOS does not match.
    EXPECT_EQ(runtimeBadges(runtime("iOS 17.2"), none, {"iOS 17.2.1"}, badgeNow, 30),
              "Matches your current Xcode");
    EXPECT_EQ(runtimeBadges(runtime("iOS 17.2"), none, {"tvOS 17.2"}, badgeNow, 30), std::nullopt);
    // The names are equal, but without a version there are no parts to compare, so this is not a
    // match.
    EXPECT_EQ(runtimeBadges(runtime("iOS"), none, {"iOS"}, badgeNow, 30), std::nullopt);

    // `Recent` wins over `Old` with 25 hours, or 1 day, against 3 days. `Other` was used later
    // still but sits on another runtime and is ignored.
    std::vector<SimulatorDevice> used = {device("Old", "iOS 17.2", badgeNow - 3 * 24h),
                                         device("Recent", "iOS 17.2", badgeNow - 25h),
                                         device("Other", "iOS 18.0", badgeNow - 1h)};
    EXPECT_EQ(runtimeBadges(runtime("iOS 17.2"), used, noSDK, badgeNow, 30), "Used by Recent 1 day ago");
    // Both devices come to 0 days, so the first in the list is named although the second was used
    // an hour later: whole days are compared, not exact times.
    std::vector<SimulatorDevice> sameDay = {device("First", "iOS 17.2", badgeNow - 2h),
                                            device("Second", "iOS 17.2", badgeNow - 1h)};
    EXPECT_EQ(runtimeBadges(runtime("iOS 17.2"), sameDay, noSDK, badgeNow, 30), "Used by First today");
    // The only device lies outside the window, so the runtime's own date decides: 2 days old gives
    // a badge, 40 days old gives none.
    std::vector<SimulatorDevice> stale = {device("Old", "iOS 17.2", badgeNow - 40 * 24h)};
    EXPECT_EQ(runtimeBadges(runtime("iOS 17.2", true, badgeNow - 2 * 24h), stale, noSDK, badgeNow, 30),
              "Used 2 days ago");
    EXPECT_EQ(runtimeBadges(runtime("iOS 17.2", true, badgeNow - 40 * 24h), stale, noSDK, badgeNow, 30),
              std::nullopt);
}
