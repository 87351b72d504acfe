/*
 * Feeds deletion log entries to a running total of freed bytes and checks the sum, its two dates
 * and its JSON text. add() takes the entries dated after countedThrough and then moves that date
 * forward, which is why the same log can be fed again without being counted twice. The dates go
 * out through toJSON() as seconds and come back through fromJSON(), which answers nullopt for text
 * it cannot use instead of passing it off as a total of zero.
 */
#include "Wrenbase/Removal/FreedTotal.h"
#include "Support/Dates.h"
#include "Support/LogEntries.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Wrenbase;
using namespace std::chrono;

namespace {} // namespace

TEST(FreedTotal, CountsEveryEntryOnce) {
    // The dates are out of order, so neither end of the range can be taken from a position in the
    // list. The bytes are 100 + 10 = 110: the 50 moved to the trash are not freed, yet their date
    // still becomes countedThrough.
    std::vector<DeletionLogEntry> history = {
        logEntry(utc(2025, 3, 1), LogMode::delete_, LogStatus::deleted, 100),
        logEntry(utc(2025, 3, 3), LogMode::trash, LogStatus::trashed, 50),
        logEntry(utc(2025, 3, 2), LogMode::evict, LogStatus::evicted, 10),
    };
    FreedTotal total;
    total.add(history);
    EXPECT_EQ(total, (FreedTotal{110, utc(2025, 3, 1), utc(2025, 3, 3)}));

    // The same history read again, and again with an entry dated exactly at countedThrough.
    total.add(history);
    // The bound is strict: this byte is dated 3 March, equal to countedThrough, so the sum stays
    // 110 and not 111.
    history.push_back(logEntry(utc(2025, 3, 3), LogMode::delete_, LogStatus::deleted, 1));
    total.add(history);
    EXPECT_EQ(total, (FreedTotal{110, utc(2025, 3, 1), utc(2025, 3, 3)}));

    // The log grew: only the newer entries count; a newer entry that frees nothing still moves
    // countedThrough.
    history.insert(history.begin(), {logEntry(utc(2025, 3, 4), LogMode::purge, LogStatus::deleted, 5),
                                     logEntry(utc(2025, 3, 6), LogMode::trash, LogStatus::trashed, 9)});
    total.add(history);
    // 110 + 5 = 115; the 9 trashed bytes add nothing but carry the date to 6 March.
    EXPECT_EQ(total, (FreedTotal{115, utc(2025, 3, 1), utc(2025, 3, 6)}));

    // Nothing newer: unchanged.
    total.add({});
    EXPECT_EQ(total, (FreedTotal{115, utc(2025, 3, 1), utc(2025, 3, 6)}));
}

TEST(FreedTotal, SinceIsTheEarliestEntryThatAddedBytes) {
    FreedTotal total{0, std::nullopt, std::nullopt};
    total.add({logEntry(utc(2025, 1, 1), LogMode::trash, LogStatus::trashed, 50)});
    EXPECT_EQ(total, (FreedTotal{0, std::nullopt, utc(2025, 1, 1)}));
    // A stored total without dates counts the whole history.
    FreedTotal stored{40, std::nullopt, std::nullopt};
    // 40 + 2 + 3 = 45, and since becomes 5 January although that entry comes second.
    stored.add({logEntry(utc(2025, 2, 1), LogMode::delete_, LogStatus::deleted, 2),
                logEntry(utc(2025, 1, 5), LogMode::delete_, LogStatus::deleted, 3)});
    EXPECT_EQ(stored, (FreedTotal{45, utc(2025, 1, 5), utc(2025, 2, 1)}));
}

TEST(FreedTotal, JSONForm) {
    // 2001-01-01 00:00:00 UTC is 0; dates before it are negative.
    FreedTotal total{123, utc(2001, 1, 1), utc(2000, 12, 31) + milliseconds(500)};
    auto json = nlohmann::json::parse(total.toJSON());
    // Half a second into 31 December 2000 is -86400 + 0.5 = -86399.5. Comparing parsed values
    // leaves the order of the keys free.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"bytes": 123, "since": 0, "countedThrough": -86399.5})"));
    EXPECT_TRUE(json["bytes"].is_number_integer());
    EXPECT_EQ(FreedTotal::fromJSON(total.toJSON()), total);

    // Dates that are not set are left out of the text, not written as null.
    EXPECT_EQ(FreedTotal{}.toJSON(), R"({"bytes":0})");
    FreedTotal recent{5, utc(2025, 3, 14, 9) + seconds(26), utc(2025, 3, 14, 10)};
    EXPECT_EQ(FreedTotal::fromJSON(recent.toJSON()), recent);
}

TEST(FreedTotal, ReadingJSON) {
    struct Case {
        const char* json;
        std::optional<FreedTotal> total;
    };
    // A whole number may be written as 7.0, but 7.5 and 2^64 - 1 are refused rather than rounded
    // or wrapped. A date of the wrong type spoils the whole total, while one too far ahead, 1e300,
    // is held at the latest date the clock can express.
    std::vector<Case> cases = {
        {R"({"bytes": 7})", FreedTotal{7, std::nullopt, std::nullopt}},
        {R"({"countedThrough": null, "since": null, "bytes": 7, "other": "x"})",
         FreedTotal{7, std::nullopt, std::nullopt}},
        {R"({"since": 86400, "bytes": 7, "countedThrough": 172800.0})",
         FreedTotal{7, utc(2001, 1, 2), utc(2001, 1, 3)}},
        {R"({"bytes": 7.0})", FreedTotal{7, std::nullopt, std::nullopt}},
        {R"({"since": 0})", std::nullopt},
        {R"({"bytes": "7"})", std::nullopt},
        {R"({"bytes": 7.5})", std::nullopt},
        {R"({"bytes": 18446744073709551615})", std::nullopt},
        {R"({"bytes": 7, "since": "yesterday"})", std::nullopt},
        {R"({"bytes": 7, "countedThrough": 1e300})", FreedTotal{7, std::nullopt, Platform::latestClockDate}},
        {R"([7])", std::nullopt},
        {R"(not json)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FreedTotal::fromJSON(c.json), c.total) << c.json;
    }
}

TEST(FreedTotal, ANulMakesTheStoredTotalUnreadable) {
    const FreedTotal total{5, std::nullopt, std::nullopt};
    EXPECT_EQ(FreedTotal::fromJSON(total.toJSON()), total);
    // The NUL is added as a counted string because a literal such as "\0junk" would end at its
    // first character.
    EXPECT_EQ(FreedTotal::fromJSON(total.toJSON() + std::string(1, '\0') + "junk"), std::nullopt);
}
