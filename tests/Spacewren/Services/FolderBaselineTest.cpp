/*
 * Follows a folder-size baseline from its JSON text to the growth a FolderMap reports from it.
 * Each fixture has its own temporary file and a fixed clock. A map made from it takes up the
 * stored baseline; loadSizes then keeps that baseline or replaces it in memory and on disk, and
 * growth() compares current sizes with it. Tests poll for the written file instead of expecting it
 * as soon as loadSizes returns.
 */
#include "Spacewren/Services/FolderBaseline.h"
#include "Spacewren/Services/FolderMap.h"

#include "FakeFolderSource.h"
#include "Support/TempDir.h"
#include "Support/Units.h"

#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Spacewren::FolderBaseline;
using Spacewren::FolderMap;
using Spacewren::FolderSizes;
using TestSupport::folderEntry;
using Wrenbase::Date;

// Milliseconds, and only an upper limit: qWaitFor returns as soon as its condition holds.
constexpr int baselineWait = 30000;
// The "date" in the file counts seconds from this moment, so -86400 there means the day before it.
const Date reference = Date(std::chrono::seconds(978307200)); // 2001-01-01 00:00:00 UTC
const Date today = reference + std::chrono::hours(24 * 9000);

// Takes fractions, so an age can sit a second beside a limit: 1 - 1.0 / 86400 days is 86399
// seconds. A negative age gives a date after today.
Date daysAgo(double days) {
    return today - std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(days * 86400));
}

// A live-style map over a temporary application folder, at a fixed "now".
struct BaselineFixture {
    // Must stay ahead of file, whose initializer uses it.
    TestSupport::TempDir dir;
    fs::path file = dir / "Application Support" / "Spacewren" / "folder-baseline.json";
    Date now = today;

    // Without a given baseline the map looks for one in the fixture's file. The clock lambda reads
    // now through this, so the fixture has to outlive the map; the tests declare it first.
    std::unique_ptr<FolderMap> makeMap(std::optional<FolderBaseline> given = std::nullopt,
                                       std::optional<fs::path> url = {}) {
        return std::make_unique<FolderMap>("/Users/name", std::make_shared<TestSupport::FakeFolderSource>(),
                                           url ? url : std::optional(file), std::move(given), nullptr,
                                           [this] { return now; });
    }
    // Call it before makeMap, so that the map finds the file.
    void store(const FolderBaseline& baseline) { TestSupport::writeFile(file, baseline.encode()); }
    // Reads the file afresh on each poll; a missing or undecodable one counts as not written yet.
    // The date is not compared.
    bool fileHolds(const FolderSizes& sizes) {
        return QTest::qWaitFor(
            [&] {
                auto stored = FolderBaseline::read(file);
                return stored && stored->sizes == sizes;
            },
            baselineWait);
    }
};

TEST(FolderBaseline, FileFormat) {
    // 100500 ms past the reference, so the date needs a fraction: 100.5 seconds.
    FolderBaseline baseline{reference + std::chrono::milliseconds(100500), {{"/Users/name/a", 60'000'000}}};
    auto json = nlohmann::json::parse(baseline.encode());
    EXPECT_DOUBLE_EQ(json["date"].get<double>(), 100.5);
    EXPECT_EQ(json["sizes"], (nlohmann::json{{"/Users/name/a", 60'000'000}}));
    EXPECT_EQ(baseline.encode().find('\n'), std::string::npos) << "compact";
    EXPECT_EQ(FolderBaseline::decode(baseline.encode()), baseline);

    // Key order is free, unknown keys are skipped, and a whole-number date before the reference is
    // accepted.
    auto decoded = FolderBaseline::decode(R"({"sizes": {"/x": 5}, "extra": [1], "date": -86400})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->date, reference - std::chrono::hours(24));
    EXPECT_EQ(decoded->sizes, (FolderSizes{{"/x", 5}}));

    // A path that is not UTF-8 cannot be a JSON name as it is: it is kept in an escaped form that reads back
    // byte for byte, and never mistaken for a path that looks like that form.
    FolderBaseline odd{reference,
                       {{"/bad\xff", 1},
                        {"/good", 2},
                        {"/caf\xe9 100%/\x01", 3},
                        {"/\xc3", 4},
                        {"escaped:/looks%41like", 5}}};
    // The odd bytes stand at the end, before a space and as a lone lead byte. One such path also
    // holds a percent sign and a control character, which must survive the escaping, and the last
    // path is valid text that merely begins like an escaped one.
    auto back = FolderBaseline::decode(odd.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sizes, odd.sizes);
    // Five names remain, so no two paths collided, and parse would throw if raw invalid UTF-8 had
    // been written.
    EXPECT_EQ(nlohmann::json::parse(odd.encode())["sizes"].size(), 5u);
    // A damaged escape makes the file damaged, not a wrong path.
    EXPECT_FALSE(FolderBaseline::decode(R"({"date":1,"sizes":{"escaped:/a%4":1}})"));
    // Two characters follow the percent sign but are not hex digits; the case above ends after
    // one.
    EXPECT_FALSE(FolderBaseline::decode(R"({"date":1,"sizes":{"escaped:/a%zz":1}})"));
}

TEST(FolderBaseline, ADamagedFileGivesNoBaselineAndIsReplacedAfterTheNextScan) {
    // Two days old with 2 GB: if a case wrongly accepted it, the 4 GB loaded below would show as
    // growth.
    const std::string valid = FolderBaseline{daysAgo(2), {{"/Users/name/a", 2 * GB}}}.encode();
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& dir)> make;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&, const fs::path&) {}},
        {"not JSON",
         [](const fs::path& file, const fs::path&) { TestSupport::writeFile(file, "{\"date\": 1,"); }},
        {"no date",
         [](const fs::path& file, const fs::path&) { TestSupport::writeFile(file, R"({"sizes":{}})"); }},
        {"sizes not an object",
         [](const fs::path& file, const fs::path&) {
             TestSupport::writeFile(file, R"({"date":1,"sizes":[]})");
         }},
        {"date as text", [](const fs::path& file,
                            const fs::path&) { TestSupport::writeFile(file, R"({"date":"1","sizes":{}})"); }},
        {"size with a fraction",
         [](const fs::path& file, const fs::path&) {
             TestSupport::writeFile(file, R"({"date":1,"sizes":{"/Users/name/a":1.5}})");
         }},
        {"a link to a valid file",
         [&](const fs::path& file, const fs::path& dir) {
             // The target is valid, so being a link is the only reason for refusal.
             TestSupport::writeFile(dir / "elsewhere.json", valid);
             fs::create_directories(file.parent_path());
             fs::create_symlink(dir / "elsewhere.json", file);
         }},
        {"oversized",
         [&](const fs::path& file, const fs::path&) {
             // Leading spaces are legal in JSON, so only the length, the limit plus the valid
             // text, rules this file out.
             TestSupport::writeFile(file, std::string(FolderBaseline::fileSizeLimit, ' ') + valid);
         }},
        {"a folder", [](const fs::path& file, const fs::path&) { fs::create_directories(file); }},
        {"a NUL after a valid file",
         [&](const fs::path& file, const fs::path&) {
             // Built by count, because appending the literal "\0" would add nothing.
             TestSupport::writeFile(file, valid + std::string(1, '\0'));
         }},
    };
    for (const Case& c : cases) {
        BaselineFixture f;
        c.make(f.file, f.dir.path());
        auto map = f.makeMap();
        EXPECT_FALSE(map->baseline()) << c.name;
        map->loadSizes({{"/Users/name/a", 4 * GB}});
        // The scan just made the baseline, so it has no age and holds the same 4 GB.
        EXPECT_EQ(map->growth(folderEntry("/Users/name/a")), std::nullopt) << c.name;
        ASSERT_TRUE(map->baseline()) << c.name;
        EXPECT_EQ(map->baseline()->date, today) << c.name;
        if (fs::is_directory(f.file)) {
            continue; // a folder in the way is not removed; the baseline lives in memory
        }
        EXPECT_TRUE(f.fileHolds({{"/Users/name/a", 4 * GB}})) << c.name;
        // Looks at the path itself, not at a target: the link has given way to a regular file.
        EXPECT_FALSE(fs::is_symlink(f.file)) << c.name;
        if (fs::exists(f.dir / "elsewhere.json")) {
            EXPECT_EQ(TestSupport::readFile(f.dir / "elsewhere.json"), valid)
                << "a link is never written through";
        }
    }
}

TEST(FolderBaseline, RenewedOnlyWhenMoreThanThirtyDaysOld) {
    struct Case {
        double ageDays;
        bool renewed;
    };
    // The limit is exclusive: 30.00002 days is about 1.7 seconds past thirty days. A date three
    // days ahead of the clock does not count as old.
    const Case cases[] = {{29, false}, {30, false}, {30.00002, true}, {31, true}, {-3, false}};
    for (const Case& c : cases) {
        BaselineFixture f;
        FolderBaseline old{daysAgo(c.ageDays), {{"/Users/name/old", 3 * GB}}};
        f.store(old);
        auto map = f.makeMap();
        ASSERT_EQ(map->baseline(), old) << c.ageDays;
        map->loadSizes({{"/Users/name/new", GB}});
        if (c.renewed) {
            // Renewal replaces the whole table; the old folder is not merged in.
            EXPECT_EQ(map->baseline(), (FolderBaseline{today, {{"/Users/name/new", GB}}})) << c.ageDays;
            EXPECT_TRUE(f.fileHolds({{"/Users/name/new", GB}})) << c.ageDays;
        } else {
            EXPECT_EQ(map->baseline(), old) << c.ageDays;
            // An absent write cannot be polled for, so a wrong one gets a moment to show up.
            QTest::qWait(20);
            EXPECT_EQ(FolderBaseline::read(f.file), old) << c.ageDays;
        }
    }
}

TEST(FolderBaseline, KeepsLargeFoldersDownToFourLevelsBelowHome) {
    BaselineFixture f;
    auto map = f.makeMap();
    // Folder d is four levels below home and stays, while e is a fifth and goes. The lower size
    // limit is inclusive at 50,000,000 bytes, and /opt/x is kept although it lies outside home.
    map->loadSizes({{"/Users/name/a/b/c/d", 60'000'000},
                    {"/Users/name/a/b/c/d/e", 60'000'000},
                    {"/Users/name/small", 49'999'999},
                    {"/Users/name/exact", 50'000'000},
                    {"/opt/x", 70'000'000}});
    ASSERT_TRUE(map->baseline());
    EXPECT_EQ(map->baseline()->sizes, (FolderSizes{{"/Users/name/a/b/c/d", 60'000'000},
                                                   {"/Users/name/exact", 50'000'000},
                                                   {"/opt/x", 70'000'000}}));
    EXPECT_TRUE(f.fileHolds(map->baseline()->sizes));

    // A scan without any qualifying folder leaves the baseline alone, in memory and on disk.
    BaselineFixture g;
    auto empty = g.makeMap();
    empty->loadSizes({{"/Users/name/small", 49'999'999}});
    EXPECT_FALSE(empty->baseline());
    QTest::qWait(20);
    EXPECT_FALSE(fs::exists(g.file));
}

TEST(FolderBaseline, GrowthFromAOneDayOldBaselineAndOneBillionBytes) {
    struct Case {
        const char* name;
        double ageDays;
        std::optional<std::int64_t> current; // size in the map; absent: unknown
        std::optional<std::int64_t> expected;
        const char* path = "/Users/name/a";
    };
    // Growth needs a baseline at least one day old and at least 1,000,000,000 more bytes. From 2
    // GB, a current 2 GB + 999,999,999 misses by one byte and 3 GB just reaches it.
    const Case cases[] = {
        {"grew 1.5 GB in two days", 2, 3'500'000'000, 1'500'000'000},
        {"one byte short", 2, 2 * GB + 999'999'999, std::nullopt},
        {"exactly one billion", 2, 3 * GB, GB},
        {"shrank", 2, GB, std::nullopt},
        {"baseline 23 hours old", 23.0 / 24, 4 * GB, std::nullopt},
        {"one second short of a day", 1 - 1.0 / 86400, 4 * GB, std::nullopt},
        {"exactly a day", 1, 4 * GB, 2 * GB},
        {"current size unknown", 2, std::nullopt, std::nullopt},
        {"not in the baseline", 2, 4 * GB, std::nullopt, "/Users/name/b"},
    };
    for (const Case& c : cases) {
        BaselineFixture f;
        auto map = f.makeMap(FolderBaseline{daysAgo(c.ageDays), {{"/Users/name/a", 2 * GB}}});
        FolderSizes sizes;
        // An unknown size is left out of the table; entering zero would make it known.
        if (c.current) {
            sizes[c.path] = *c.current;
        }
        // These baselines are at most two days old, so the load does not renew them and growth
        // still compares with 2 GB.
        map->loadSizes(sizes);
        EXPECT_EQ(map->growth(folderEntry(c.path)), c.expected) << c.name;
    }
    // A file's own size counts as its current size.
    BaselineFixture f;
    auto map = f.makeMap(FolderBaseline{daysAgo(2), {{"/Users/name/f", GB}}});
    EXPECT_EQ(map->growth(folderEntry("/Users/name/f", 3 * GB)), 2 * GB);
    EXPECT_EQ(FolderBaseline::read(f.file), std::nullopt) << "a given baseline is not written";
}

TEST(FolderBaseline, WithoutAFileTheBaselineLivesInMemory) {
    FolderMap map("/Users/name", std::make_shared<TestSupport::FakeFolderSource>(), std::nullopt,
                  FolderBaseline{daysAgo(31), {{"/Users/name/a", GB}}}, nullptr, [] { return today; });
    // An overdue baseline still serves until the next scan: 3 GB - 1 GB = 2 GB.
    EXPECT_EQ(map.growth(folderEntry("/Users/name/a", 3 * GB)), 2 * GB);
    map.loadSizes({{"/Users/name/a", 3 * GB}});
    EXPECT_EQ(map.baseline(), (FolderBaseline{today, {{"/Users/name/a", 3 * GB}}}));
    EXPECT_EQ(map.growth(folderEntry("/Users/name/a")), std::nullopt);
}

} // namespace

namespace {

// Stored dates and sizes at or beyond the ends of their ranges: dates are held at the clock's ends, and the
// age and growth checks never wrap.
TEST(FolderBaseline, FiguresBeyondTheirRangesNeverWrap) {
    struct Case {
        // Kept as text so that the file carries the figures exactly as written, even those outside
        // the range of Date.
        const char* date;
        const char* size;
        Date decoded;
        bool renewed;
        bool grows;
    };
    // Twelve billion seconds is about 380 years, already past the clock's ends. A date held at the
    // minimum is old enough for both checks, one at the maximum lies ahead and passes neither. In
    // the last case 3 GB minus the smallest 64-bit value would overflow, and no growth is
    // reported.
    const Case cases[] = {
        {"-1e300", "1", Date::min(), true, true},
        {"-12000000000", "1", Date::min(), true, true},
        {"1e300", "1", Date::max(), false, false},
        {"12000000000", "1", Date::max(), false, false},
        {"-86400", "-9223372036854775808", reference - std::chrono::hours(24), true, false},
    };
    for (const Case& c : cases) {
        BaselineFixture f;
        std::string text =
            std::string(R"({"date":)") + c.date + R"(,"sizes":{"/Users/name/a":)" + c.size + "}}";
        auto stored = FolderBaseline::decode(text);
        ASSERT_TRUE(stored) << c.date;
        EXPECT_EQ(stored->date, c.decoded) << c.date;
        TestSupport::writeFile(f.file, text);
        auto map = f.makeMap();
        ASSERT_TRUE(map->baseline()) << c.date;
        // Asked before loadSizes, which may replace the baseline.
        EXPECT_EQ(map->growth(folderEntry("/Users/name/a", 3 * GB)).has_value(), c.grows) << c.date;
        // 2 GB is large enough to be stored, so the date alone decides about renewal.
        map->loadSizes({{"/Users/name/a", 2 * GB}});
        EXPECT_EQ(map->baseline()->date == today, c.renewed) << c.date;
    }
}

} // namespace
