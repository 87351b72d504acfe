/*
 * Checks week arithmetic for a calendar built from a first weekday, 1 for Sunday to 7 for
 * Saturday, and either a fixed UTC offset or the system time zone. Instants go in as UTC and the
 * expected week starts are UTC too, so an offset shows up as a shifted hour. The last test changes
 * the process-wide TZ variable and has to put it back for tests that run later in the same
 * process.
 */
#include "Wrenbase/Removal/Calendar.h"
#include "Support/Dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

using namespace Wrenbase;
using namespace std::chrono;

namespace {} // namespace

TEST(Calendar, WeekStartsAtLocalMidnightOfTheFirstWeekday) {
    struct Case {
        const char* name;
        Calendar calendar;
        Date date;
        Date start;
    };
    std::vector<Case> cases = {
        // Wednesday 1 January 2025.
        {"Sunday, UTC", {1, seconds(0)}, utc(2025, 1, 1, 12), utc(2024, 12, 29)},
        {"Monday, UTC", {2, seconds(0)}, utc(2025, 1, 1, 12), utc(2024, 12, 30)},
        {"Saturday, UTC", {7, seconds(0)}, utc(2025, 1, 1, 12), utc(2024, 12, 28)},
        // The first weekday itself, at its first instant.
        {"on the start", {2, seconds(0)}, utc(2024, 12, 30), utc(2024, 12, 30)},
        {"last instant",
         {2, seconds(0)},
         utc(2025, 1, 5, 23, 59) + seconds(59) + nanoseconds(999999999),
         utc(2024, 12, 30)},
        // Sunday 23:30 UTC is already Monday 01:30 at UTC+2.
        {"east of UTC", {2, hours(2)}, utc(2024, 12, 29, 23, 30), utc(2024, 12, 29, 22)},
        // Monday 03:00 UTC is still Sunday 22:00 at UTC-5.
        {"west of UTC", {2, hours(-5)}, utc(2024, 12, 30, 3), utc(2024, 12, 23, 5)},
        {"before 1970", {1, seconds(0)}, utc(1969, 12, 31, 12), utc(1969, 12, 28)},
    };
    for (const auto& c : cases) {
        auto week = c.calendar.weekInterval(c.date);
        ASSERT_TRUE(week) << c.name;
        EXPECT_EQ(week->start, c.start) << c.name;
        // With a fixed offset a week is exactly 168 hours; the Berlin test below has one that is
        // not.
        EXPECT_EQ(week->end, c.start + days(7)) << c.name;
    }
}

TEST(Calendar, FirstWeekdayOutOfRangeGivesNoWeek) {
    for (int first : {0, 8, -1}) {
        EXPECT_FALSE((Calendar{first, seconds(0)}.weekInterval(utc(2025, 1, 1)))) << first;
    }
}

TEST(Calendar, AddingWeeks) {
    Calendar calendar{2, hours(1)};
    // Fifteen weeks are 105 days, which leads from 5 January back to 22 September.
    EXPECT_EQ(calendar.addingWeeks(-15, utc(2025, 1, 5, 23)), utc(2024, 9, 22, 23));
    EXPECT_EQ(calendar.addingWeeks(0, utc(2025, 1, 5, 23)), utc(2025, 1, 5, 23));
    EXPECT_EQ(calendar.addingWeeks(1, utc(2024, 12, 30)), utc(2025, 1, 6));
}

TEST(Calendar, SystemTimeZoneFollowsDaylightSavingTime) {
    if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) {
        GTEST_SKIP() << "no time zone data";
    }
    const char* old = std::getenv("TZ");
    // setenv may invalidate the pointer from getenv, so the text is copied first.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();

    Calendar calendar{2, std::nullopt};
    // Summer time starts on Sunday 30 March 2025: that week is one hour short.
    auto week = calendar.weekInterval(utc(2025, 3, 27, 12));
    auto later = calendar.addingWeeks(1, utc(2025, 3, 23, 23));

    // Restored before the assertions, since a failing ASSERT_TRUE returns at once and would leave
    // TZ changed.
    saved ? ::setenv("TZ", saved->c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
    ASSERT_TRUE(week);
    EXPECT_EQ(week->start, utc(2025, 3, 23, 23));
    // Monday midnight is 23:00 UTC at UTC+1 but 22:00 UTC at UTC+2, so this week lasts 167 hours.
    EXPECT_EQ(week->end, utc(2025, 3, 30, 22));
    EXPECT_EQ(later, utc(2025, 3, 30, 22));
}
