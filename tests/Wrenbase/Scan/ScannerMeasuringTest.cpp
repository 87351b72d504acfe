/*
 * Checks how FileScanner measures real folder trees, with allocated() supplying the expected
 * bytes. size() and rootSizes() count folders as well as files, while itemSizes() and measure()
 * count what a removal would free, so folders and files with a second hard link add nothing.
 * measure() also takes a ScanReport of earlier results and the current time: paths the report
 * knows are not walked again, and items with nothing to free or changed too recently are dropped.
 * The last test covers merging two such reports.
 */
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Scan/FileScanner.h"

#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

const FileScanner scanner{std::chrono::milliseconds(50)};

// Only the path and the companions vary here; tests that need dates or an idle limit set them on
// the returned candidate.
CleanupCandidate candidate(const fs::path& url, std::vector<fs::path> companions = {}) {
    return CleanupCandidate(url, 0, CleanupKind::appCaches, RebuildCost::automatic, std::nullopt,
                            std::nullopt, false, std::nullopt, std::move(companions));
}

} // namespace

TEST(ScannerMeasuring, SizeOfOneItem) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    writeFileOfSize(dir / "folder/a", 10000);
    writeFileOfSize(dir / "folder/sub/b", 20000);
    writeFileOfSize(dir / "locked/c", 20000);
    fs::create_directory_symlink(dir / "folder", dir / "link");
    // Four allocations add up: the two files, the folder itself and its subfolder.
    EXPECT_EQ(scanner.size(dir / "folder"), allocated(dir / "folder/a") + allocated(dir / "folder/sub/b") +
                                                allocated(dir / "folder") + allocated(dir / "folder/sub"));
    EXPECT_EQ(scanner.size(dir / "folder/a"), allocated(dir / "folder/a"));
    // Neither a missing path nor a link is an error; both measure 0. Following the link would give
    // the size of the folder instead.
    EXPECT_EQ(scanner.size(dir / "missing"), 0);
    EXPECT_EQ(scanner.size(dir / "link"), 0);

    // A folder without permission, as an ordinary user.
    ::chmod((dir / "locked").c_str(), 0000);
    // The child reports success as exit code 0. Where privileges cannot be dropped there is no
    // status, and only this check is left out while the rest of the test goes on.
    auto status = exitCodeAsNobody([&] { return scanner.size(dir / "locked") == 0 ? 0 : 1; });
    if (status) {
        EXPECT_EQ(*status, 0);
    }

    // The stop is requested before the walk begins, and it must surface as an exception, not as a
    // size that is too small.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(scanner.size(dir / "folder", stop.get_token()), Cancelled);
}

TEST(ScannerMeasuring, RootSizesOfSeveralRoots) {
    TempDir dir;
    writeFileOfSize(dir / "one/a", 10000);
    writeFileOfSize(dir / "two/b", 30000);
    int calls = 0;
    // The mutex keeps the count right even if the callback runs on more than one thread.
    std::mutex lock;
    auto count = [&](const std::string&, std::int64_t) {
        std::lock_guard guard(lock);
        ++calls;
    };
    EXPECT_TRUE(scanner.rootSizes({}, count).empty());
    EXPECT_EQ(calls, 0);

    // Four roots give three entries: the repeated one is counted once, and the missing one stays
    // in the map with 0. How often progress is reported is left open, beyond at least once.
    auto sizes = scanner.rootSizes({dir / "one", dir / "two", dir / "one", dir / "missing"}, count);
    EXPECT_EQ(sizes, (std::map<fs::path, std::int64_t>{
                         {dir / "one", allocated(dir / "one/a") + allocated(dir / "one")},
                         {dir / "two", allocated(dir / "two/b") + allocated(dir / "two")},
                         {dir / "missing", 0}}));
    EXPECT_GE(calls, 1);
}

TEST(ScannerMeasuring, ItemSizesAreWhatRemovalFrees) {
    TempDir dir;
    const fs::path app = dir / "Some.app";
    writeFileOfSize(app / "Contents/MacOS/binary", 50000);
    writeFileOfSize(app / "Contents/Resources/data", 20000);
    writeFileOfSize(dir / "linked", 30000);
    // With a second name for the same data, removing "linked" alone frees nothing, so its size has
    // to be 0.
    fs::create_hard_link(dir / "linked", dir / "linked-too");
    fs::create_directory_symlink(dir.path(), dir / "alias");
    const fs::path inner = app / "Contents/Resources/data";

    // Six paths give five entries because app is passed twice. Overlap is not subtracted: inner
    // counts in full for itself and again within app. The path through the alias is measured as
    // the real file but stays filed under the spelling that was passed in.
    auto sizes = scanner.itemSizes(
        {app, inner, app, dir / "linked", dir / "missing", dir / "alias/Some.app/Contents/MacOS/binary"});
    EXPECT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes.at(app), allocated(app / "Contents/MacOS/binary") + allocated(inner));
    EXPECT_EQ(sizes.at(inner), allocated(inner));
    EXPECT_EQ(sizes.at(dir / "linked"), 0);
    EXPECT_EQ(sizes.at(dir / "missing"), 0);
    EXPECT_EQ(sizes.at(dir / "alias/Some.app/Contents/MacOS/binary"),
              allocated(app / "Contents/MacOS/binary"));
}

TEST(ScannerMeasuring, MeasureSizesDatesAndDrops) {
    TempDir dir;
    writeFileOfSize(dir / "cache/a", 10000);
    writeFileOfSize(dir / "cache/old/b", 10000);
    writeFileOfSize(dir / "companion", 7000);
    fs::create_directory(dir / "empty");
    writeFileOfSize(dir / "linked", 7000);
    fs::create_hard_link(dir / "linked", dir / "linked-too");
    const Date early = dateFromTimespec(1600000000, 0);
    const Date late = dateFromTimespec(1700000000, 0);
    // The dates are set once the tree is complete, because creating an entry updates the
    // modification time of the folder around it.
    for (const char* path : {"cache/a", "cache/old/b", "cache/old", "cache"}) {
        setModified(dir / path, early);
    }
    setModified(dir / "companion", late);

    // A companion adds its bytes and its date to the candidate. It is the later of the two here,
    // so it decides newestChange.
    auto withCompanion = candidate(dir / "cache", {dir / "companion"});
    withCompanion.newestChange = dateFromTimespec(1, 0); // replaced by what is measured
    auto keepsLastUsed = candidate(dir / "cache/old");
    keepsLastUsed.lastUsed = dateFromTimespec(1234, 0);
    // Three of the five candidates have nothing to free and are dropped: the empty folder, the
    // missing path, and the file that its second hard link keeps alive. cache/old lies within
    // cache, yet it is still measured as an item of its own.
    auto result = scanner.measure({candidate(dir / "empty"), withCompanion, candidate(dir / "missing"),
                                   candidate(dir / "linked"), keepsLastUsed},
                                  ScanReport(), late + std::chrono::hours(1));

    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].url, dir / "cache");
    EXPECT_EQ(result[0].bytes,
              allocated(dir / "cache/a") + allocated(dir / "cache/old/b") + allocated(dir / "companion"));
    EXPECT_EQ(result[0].newestChange, late);
    // Where lastUsed was not set beforehand it takes the newest change; the preset value of the
    // other candidate survives.
    EXPECT_EQ(result[0].lastUsed, late);
    EXPECT_EQ(result[1].url, dir / "cache/old");
    EXPECT_EQ(result[1].bytes, allocated(dir / "cache/old/b"));
    EXPECT_EQ(result[1].newestChange, early);
    EXPECT_EQ(result[1].lastUsed, dateFromTimespec(1234, 0));
}

TEST(ScannerMeasuring, MeasureReusesWhatAnEarlierPassTracked) {
    TempDir dir;
    writeFileOfSize(dir / "cache/a", 10000);
    // Reports are keyed by the real path, so the key is resolved first. Under another spelling the
    // entry would not be found and the folder would be walked.
    const std::string real = FileScanner::realPath(dir / "cache");
    ScanReport known;
    known.tracked[real] = 999;
    known.newest[real] = dateFromTimespec(1500000000, 0);

    // Every path is known: nothing is walked, so the known figures stand even though the disk says otherwise.
    auto result = scanner.measure({candidate(dir / "cache")}, known, dateFromTimespec(1600000000, 0));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].bytes, 999);
    EXPECT_EQ(result[0].newestChange, dateFromTimespec(1500000000, 0));

    // A known path without a date gives none; a path not known is walked.
    ScanReport noDate;
    // The entry has a size but no date. The result is then 5 plus the allocation of "other", and
    // the date comes from "other" alone.
    noDate.tracked[real] = 5;
    writeFileOfSize(dir / "other", 3000);
    setModified(dir / "other", dateFromTimespec(1400000000, 0));
    auto mixed =
        scanner.measure({candidate(dir / "cache", {dir / "other"})}, noDate, dateFromTimespec(1600000000, 0));
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].bytes, 5 + allocated(dir / "other"));
    EXPECT_EQ(mixed[0].newestChange, dateFromTimespec(1400000000, 0));
}

TEST(ScannerMeasuring, MeasureAppliesTheIdleRule) {
    TempDir dir;
    writeFileOfSize(dir / "item", 5000);
    const Date changed = dateFromTimespec(1700000000, 0);
    setModified(dir / "item", changed);
    struct Case {
        const char* what;
        std::chrono::seconds since;
        bool kept;
    };
    // The limit is inclusive: with a minimum of 3600 seconds an item changed 3,599 seconds ago is
    // dropped, and one changed exactly 3,600 seconds ago is kept.
    const Case cases[] = {
        {"changed 3,599 s ago", std::chrono::seconds(3599), false},
        {"changed 3,600 s ago", std::chrono::seconds(3600), true},
        {"changed a day ago", std::chrono::hours(24), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = candidate(dir / "item");
        item.minimumIdle = 3600;
        EXPECT_EQ(scanner.measure({item}, ScanReport(), changed + c.since).size(), c.kept ? 1u : 0u);
    }

    // No date found at all: dropped.
    ScanReport known;
    // The size is known but no date is recorded, and since a known path is not walked, none is
    // found on disk either.
    known.tracked[FileScanner::realPath(dir / "item")] = 5000;
    auto undated = candidate(dir / "item");
    undated.minimumIdle = 3600;
    EXPECT_TRUE(scanner.measure({undated}, known, changed + std::chrono::hours(100)).empty());
    // A missing date matters only under an idle limit. Without one the same item is kept, although
    // the current time equals its change.
    undated.minimumIdle.reset();
    EXPECT_EQ(scanner.measure({undated}, known, changed).size(), 1u);
}

TEST(ScannerMeasuring, MergeAddsOnlyWhatIsMissing) {
    ScanReport mine;
    mine.sizes["/a"] = 1;
    mine.deniedDirectories = 2;
    mine.tracked["/t"] = 10;
    mine.newest["/t"] = dateFromTimespec(100, 0);
    mine.folders["/f"] = 7;
    mine.unreadableRoots.insert("/u");

    // The other report holds keys that clash with the first one and keys that are new, so both
    // outcomes show in one merge.
    ScanReport other;
    other.sizes["/b"] = 5;
    other.deniedDirectories = 9;
    other.tracked = {{"/t", 99}, {"/t2", 20}};
    other.newest = {{"/t", dateFromTimespec(200, 0)}, {"/t2", dateFromTimespec(300, 0)}};
    other.largeFiles["/big"] = 1000;
    other.folders = {{"/f", 70}, {"/g", 8}};
    other.unreadableRoots.insert("/v");

    // On a clash the receiving report wins: "/t" stays 10, neither replaced by 99 nor summed to
    // 109, while "/t2" is added. Sizes, the count of denied directories and the unreadable roots
    // are not taken over at all, so "/b", 9 and "/v" leave no trace.
    mine.merge(other);
    EXPECT_EQ(mine.sizes, (std::map<fs::path, std::int64_t>{{"/a", 1}}));
    EXPECT_EQ(mine.deniedDirectories, 2);
    EXPECT_EQ(mine.unreadableRoots, (std::set<fs::path>{"/u"}));
    EXPECT_EQ(mine.tracked, (std::unordered_map<std::string, std::int64_t>{{"/t", 10}, {"/t2", 20}}));
    EXPECT_EQ(mine.newest.at("/t"), dateFromTimespec(100, 0));
    EXPECT_EQ(mine.newest.at("/t2"), dateFromTimespec(300, 0));
    EXPECT_EQ(mine.largeFiles, (std::map<fs::path, std::int64_t>{{"/big", 1000}}));
    EXPECT_EQ(mine.folders, (std::unordered_map<std::string, std::int64_t>{{"/f", 7}, {"/g", 8}}));
}
