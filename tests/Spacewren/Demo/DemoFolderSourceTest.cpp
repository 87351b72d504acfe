/*
 * Checks a folder source that answers listings and sizes from built-in tables of paths relative to
 * one home folder. The first tests ask the source directly for listings, path handling, the
 * artificial measuring delay and the older sizes that growth is counted from. Two later tests put
 * a folder map on top, which measures in the background, so they wait for a total before reading
 * it. Removals reported to the map reach the source it shares, and later listings and sizes
 * reflect them. The last test ties the tables to the candidates and duplicates that other demo
 * data names, since both must agree to the byte.
 */
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Demo/DemoData.h"

#include "Spacewren/Services/FolderMap.h"
#include "Wrenbase/Scan/FolderBrowser.h"

#include "DemoTesting.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <thread>

using namespace Spacewren;
using testing::UnorderedElementsAre;
using Wrenbase::FolderEntry;

namespace {

// Some tests spell this path out, as in "/Users/maren/" or the near miss "/Users/marenx", so
// changing it means changing those literals too.
const std::filesystem::path demoFolderHome = "/Users/maren";

// Keeps the order of the listing, so comparing two results with EXPECT_EQ also compares order,
// while UnorderedElementsAre ignores it.
std::vector<std::string> names(const std::vector<FolderEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) {
        result.push_back(entry.name);
    }
    return result;
}

} // namespace

TEST(DemoFolderSource, ListsTheFabricatedTree) {
    // The second argument scales the measuring pause: 0 removes the wait, 0.01 turns 300 to 1200
    // ms into 3 to 12 ms, and 100 stretches it to 30 to 120 s.
    const DemoFolderSource source(demoFolderHome, 0);
    const auto root = source.listFolder(demoFolderHome);
    ASSERT_TRUE(root);
    EXPECT_THAT(names(*root), UnorderedElementsAre("Library", "Pictures", "Movies", "Documents", "Downloads",
                                                   "Music", "Desktop", ".cache", ".npm"));
    for (const FolderEntry& entry : *root) {
        EXPECT_TRUE(entry.isFolder && entry.isReadable) << entry.name;
        EXPECT_EQ(entry.kind, Wrenbase::FileKind::folder) << entry.name;
        // A folder's entry carries no size of its own; that comes from measuring it. Files do
        // carry one, as the Downloads check below shows.
        EXPECT_FALSE(entry.bytes) << entry.name;
        EXPECT_EQ(entry.url, demoFolderHome / entry.name);
        EXPECT_TRUE(entry.modified);
    }

    // Expected numbers of direct subfolders and direct files. The last row, Library/Caches/Google
    // with 0 and 0, pins down that a known folder with nothing in it gives an empty listing rather
    // than no listing.
    struct Case {
        std::string folder;
        std::size_t folders;
        std::size_t files;
    };
    for (const Case& c : std::vector<Case>{{"Library", 9, 0},
                                           {"Library/Caches", 11, 0},
                                           {"Library/Application Support", 7, 0},
                                           {"Library/Containers", 2, 0},
                                           {"Library/Preferences", 0, 5},
                                           {"Documents", 4, 0},
                                           {"Movies", 1, 2},
                                           {"Downloads", 0, 7},
                                           {"Desktop", 0, 2},
                                           {"Pictures", 2, 0},
                                           {"Pictures/Exports", 1, 1},
                                           {"Music", 1, 1},
                                           {"Library/Caches/Google", 0, 0}}) {
        const auto listing = source.listFolder(demoFolderHome / c.folder);
        ASSERT_TRUE(listing) << c.folder;
        // std::count_if returns a signed count, so the expected std::size_t is cast to keep the
        // comparison from mixing signed and unsigned.
        EXPECT_EQ(std::count_if(listing->begin(), listing->end(), [](const auto& e) { return e.isFolder; }),
                  static_cast<long>(c.folders))
            << c.folder;
        EXPECT_EQ(std::count_if(listing->begin(), listing->end(), [](const auto& e) { return !e.isFolder; }),
                  static_cast<long>(c.files))
            << c.folder;
    }

    // Folders come first, then files, which carry their sizes.
    const auto downloads = source.listFolder(demoFolderHome / "Downloads");
    ASSERT_TRUE(downloads);
    // Downloads has no subfolders, so index 0 is already its first file. The modification time is
    // copied from the entry under test, which leaves it out of the comparison while every other
    // field must match.
    EXPECT_EQ(downloads->at(0),
              (FolderEntry{demoFolderHome / "Downloads/ubuntu-22.04.iso", "ubuntu-22.04.iso",
                           Wrenbase::FolderBrowser::fileKind(demoFolderHome / "Downloads/ubuntu-22.04.iso",
                                                             false, false),
                           false, 4'700'000'000, true, downloads->at(0).modified}));
    const auto movies = source.listFolder(demoFolderHome / "Movies");
    // Movies holds one folder and two files, so index 0 must be the folder and index 1 the first
    // file.
    EXPECT_TRUE(movies->at(0).isFolder);
    EXPECT_EQ(movies->at(1).bytes, 18'200'000'000);
}

TEST(DemoFolderSource, UnreadableAndOutsideFoldersHaveNoListing) {
    const DemoFolderSource source(demoFolderHome, 0);
    // Library/Mail can be listed, but its single child V10 is marked unreadable. Asking for V10
    // itself then gives no listing, which differs from an empty one.
    const auto mail = source.listFolder(demoFolderHome / "Library/Mail");
    ASSERT_TRUE(mail);
    ASSERT_EQ(mail->size(), 1u);
    EXPECT_EQ(mail->at(0).name, "V10");
    EXPECT_FALSE(mail->at(0).isReadable);
    EXPECT_FALSE(source.listFolder(demoFolderHome / "Library/Mail/V10"));
    EXPECT_FALSE(source.listFolder("/Applications"));
    // Shares its leading characters with the home folder but is a sibling of it, so a plain text
    // prefix test without a separator would wrongly accept it.
    EXPECT_FALSE(source.listFolder("/Users/marenx"));
    EXPECT_FALSE(source.listFolder("/Users"));
    // A folder given with a trailing slash or dots is the same folder.
    EXPECT_EQ(names(source.listFolder("/Users/maren/Library/./Caches/").value()),
              names(source.listFolder(demoFolderHome / "Library/Caches").value()));
}

TEST(DemoFolderSource, RelativePathsAndDirectChildren) {
    // The home folder is given with a trailing slash here, and relative paths must come out the
    // same as without it.
    const DemoFolderSource source("/Users/maren/", 0);
    // The home folder itself maps to an empty string, which is a valid answer; std::nullopt is
    // kept for paths outside it.
    EXPECT_EQ(source.relativePath("/Users/maren"), "");
    EXPECT_EQ(source.relativePath("/Users/maren/Library/Caches"), "Library/Caches");
    EXPECT_EQ(source.relativePath("/Users/maren/Library/../Movies/"), "Movies");
    EXPECT_EQ(source.relativePath("/Users/marenx/Library"), std::nullopt);
    EXPECT_EQ(source.relativePath("/Applications"), std::nullopt);

    // The second argument is a prefix, either empty for the home folder or ending in a slash. A
    // path is a direct child when it starts with the prefix and the rest has no further slash:
    // "Library/Caches/Google" after "Library/" leaves "Caches/Google", so it is not.
    EXPECT_TRUE(DemoFolderSource::isDirectChild("Library", ""));
    EXPECT_FALSE(DemoFolderSource::isDirectChild("Library/Caches", ""));
    EXPECT_TRUE(DemoFolderSource::isDirectChild("Library/Caches", "Library/"));
    EXPECT_FALSE(DemoFolderSource::isDirectChild("Library/Caches/Google", "Library/"));
    EXPECT_FALSE(DemoFolderSource::isDirectChild("Movies", "Library/"));
}

TEST(DemoFolderSource, MeasuringPauseStaysWithinItsBounds) {
    // Starts above the upper bound, as the other starts below the lower one, so the first sample
    // replaces both. With 5000 samples over about 900 values, an even spread practically cannot
    // miss the outer 50 ms at either end.
    std::int64_t least = 10'000;
    std::int64_t most = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::int64_t pause = DemoFolderSource::measuringPause().count();
        least = std::min(least, pause);
        most = std::max(most, pause);
    }
    EXPECT_GE(least, 300);
    EXPECT_LE(most, 1200);
    // Spread over the whole range, not one fixed value.
    EXPECT_LT(least, 350);
    EXPECT_GT(most, 1150);
}

TEST(DemoFolderSource, MeasuringReturnsTheFolderItselfAfterThePause) {
    const DemoFolderSource source(demoFolderHome, 0.01); // 3 to 12 ms
    struct Case {
        std::filesystem::path url;
        std::int64_t bytes;
    };
    // A path missing from the tables and one outside the home folder still give a result, with 0
    // bytes, and wait out the pause like the others.
    for (const Case& c :
         std::vector<Case>{{demoFolderHome / "Movies", 44'100'000'000},
                           {demoFolderHome / "Library/Caches/com.spotify.client", 12'400'000'000},
                           {demoFolderHome / "Pictures/Unknown", 0},
                           {"/Applications", 0}}) {
        const auto started = std::chrono::steady_clock::now();
        // The second argument holds sizes for an unrelated path. They must not appear in the
        // result, which has a single entry for the folder asked about.
        const FolderSizes sizes = source.measureChildren(c.url, {{"/elsewhere", 5}});
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3));
        EXPECT_EQ(sizes, (FolderSizes{{c.url.native(), c.bytes}})) << c.url;
    }
    // The path comes back as it was passed in.
    EXPECT_EQ(source.measureChildren("/Users/maren/Movies/", {}),
              (FolderSizes{{"/Users/maren/Movies/", 44'100'000'000}}));
}

TEST(DemoFolderSource, StopEndsThePauseButTheSizeStillComes) {
    const DemoFolderSource source(demoFolderHome, 100); // 30 to 120 s
    std::stop_source stop;
    // The task borrows the source and the stop source by reference. Both are declared before the
    // future, so they outlive it: a future from std::async blocks in its destructor until the task
    // ends, even when an assertion leaves the test early.
    auto measuring = std::async(std::launch::async, [&] {
        return source.measureChildren(demoFolderHome / "Music", {}, stop.get_token());
    });
    // Gives the task time to start and enter its pause, so that the stop normally interrupts a
    // wait in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.request_stop();
    // The 20 s limit lies below the shortest possible pause of 30 s, so being ready in time shows
    // that the stop cut the pause short. Raising the limit past 30 s would make this check
    // meaningless.
    ASSERT_EQ(measuring.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(measuring.get(), (FolderSizes{{(demoFolderHome / "Music").native(), 12'100'000'000}}));
}

TEST(DemoFolderSource, BaselineShowsGrowthOfFourFolders) {
    const FolderBaseline baseline = DemoFolderSource::demoBaseline(demoFolderHome);
    const auto age = std::chrono::system_clock::now() - baseline.date;
    // 2,246,400 seconds are 26 days. The baseline must be at least that old, yet younger than the
    // age limit the folder map sets.
    EXPECT_GE(age, std::chrono::seconds(2'246'400));
    EXPECT_LT(age, std::chrono::seconds(FolderMap::baselineMaxAge));
    EXPECT_EQ(DemoFolderSource::demoBaseline("/elsewhere").date, baseline.date); // made once

    struct Case {
        std::string folder;
        std::int64_t growth;
    };
    // Growth is today's size minus the baseline's, so Movies at 44.1 GB had 37.8 GB then. Library
    // grew by less than the Caches folder inside it, so these figures are not meant to add up.
    const std::vector<Case> cases{{"Movies", 6'300'000'000},
                                  {"Library", 1'900'000'000},
                                  {"Library/Caches", 4'800'000'000},
                                  {"Library/Caches/com.spotify.client", 4'700'000'000}};
    // Equal counts, together with the lookup of each case below, show that the baseline holds no
    // other folder.
    ASSERT_EQ(baseline.sizes.size(), cases.size());
    const auto& sizes = DemoFolderSource::demoFolderSizes();
    for (const Case& c : cases) {
        auto row =
            std::find_if(sizes.begin(), sizes.end(), [&](const auto& r) { return r.first == c.folder; });
        ASSERT_NE(row, sizes.end());
        // The size table is keyed by paths relative to the home folder, the baseline by full
        // paths, hence the join here.
        EXPECT_EQ(row->second - baseline.sizes.at((demoFolderHome / c.folder).native()), c.growth)
            << c.folder;
    }
}

TEST(DemoFolderSource, FolderMapOverTheDemoSourceMeasuresEveryChild) {
    auto source = std::make_shared<DemoFolderSource>(demoFolderHome, 0.01);
    FolderMap map(demoFolderHome, source, std::nullopt, DemoFolderSource::demoBaseline(demoFolderHome));
    map.setShown(true);
    map.openFolder(demoFolderHome / "Library");
    // The children's demo sizes add up to the folder's own.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return map.totalOf(demoFolderHome / "Library").has_value(); }));
    EXPECT_EQ(map.totalOf(demoFolderHome / "Library"), 106'962'500'000);
    EXPECT_EQ(map.totalOf(demoFolderHome / "Library/Caches"), 46'000'000'000);
    EXPECT_EQ(map.totalOf(demoFolderHome / "Library/Mail"), 200'000'000);
    // Library/Mail contains the unreadable V10, yet its own size is known from the source, so
    // nothing is reported as unmeasurable.
    EXPECT_TRUE(map.unmeasurable().empty());
    const auto children = map.sortedChildren(demoFolderHome / "Library");
    ASSERT_TRUE(children);
    EXPECT_EQ(children->front().name, "Caches");
    EXPECT_EQ(map.growth(children->front()), 4'800'000'000);
}

TEST(DemoFolderSource, WhatTheDemoRemovedStaysGoneWhenMeasuredAgainAndComesBackWhenPutBack) {
    auto source = std::make_shared<DemoFolderSource>(demoFolderHome, 0.01);
    FolderMap map(demoFolderHome, source, std::nullopt, DemoFolderSource::demoBaseline(demoFolderHome));
    map.setShown(true);
    const auto library = demoFolderHome / "Library";
    const auto caches = demoFolderHome / "Library/Caches";
    const auto spotify = demoFolderHome / "Library/Caches/com.spotify.client";
    // totalOf gives an optional, which compares unequal to any number while it is empty, so this
    // keeps waiting both before the first total and while an old one still stands.
    auto measured = [&](const std::filesystem::path& folder, std::int64_t bytes) {
        return TestSupport::waitUntil([&] { return map.totalOf(folder) == bytes; });
    };
    map.openFolder(library);
    ASSERT_TRUE(measured(caches, 46'000'000'000));

    // A removal of a cache the folder map has not measured frees the bytes the removal gave.
    map.applyRemoval(
        {{spotify, 12'400'000'000}, {demoFolderHome / "Downloads/Xcode_26.4.xip", 3'100'000'000}});
    // 46.0 GB less the 12.4 GB cache. The new total is there at once, without a wait, though
    // Caches itself has not been opened.
    EXPECT_EQ(map.totalOf(caches), 33'600'000'000);
    // "Measure again" finds the same: the demo's tables remember what went.
    map.invalidateSubtree(library);
    ASSERT_TRUE(measured(caches, 33'600'000'000));
    // Only the cache counts here: the removed Xcode archive of 3.1 GB lay in Downloads, outside
    // Library.
    ASSERT_TRUE(measured(library, 106'962'500'000 - 12'400'000'000));
    map.setCurrent(caches);
    map.openFolder(caches);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return map.sortedChildren(caches).has_value(); }));
    EXPECT_THAT(names(*map.sortedChildren(caches)),
                UnorderedElementsAre("Google", "com.apple.Music", "Homebrew", "com.figma.Desktop", "pip",
                                     "com.microsoft.VSCode.ShipIt", "com.apple.Safari",
                                     "com.tinyspeck.slackmacgap", "org.videolan.vlc", "com.raycast.macos"));
    // Asks the source directly, which shows that the map passed the removal on. Six of the seven
    // files remain, in their listed order.
    EXPECT_EQ(names(*source->listFolder(demoFolderHome / "Downloads")),
              (std::vector<std::string>{"ubuntu-22.04.iso", "Trip to Lisbon.mov", "Brand kit (1).zip",
                                        "Figma.dmg", "Podcast 41.mp3", "IMG_2041 2.heic"}));

    // Put back: the cache is listed and counted again.
    map.applyPutBack({{spotify, 12'400'000'000}});
    // Drops what the map holds for Caches, so the eleven children awaited next come from a fresh
    // listing that includes the restored cache.
    map.invalidateSubtree(caches);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return map.sortedChildren(caches) && map.sortedChildren(caches)->size() == 11; }));
    EXPECT_EQ(source->measureChildren(caches, {}), (FolderSizes{{caches.native(), 46'000'000'000}}));
    EXPECT_EQ(source->measureChildren(spotify, {}), (FolderSizes{{spotify.native(), 12'400'000'000}}));

    // A Trash that grew outside the tables changes only the folders above it.
    map.resizeFolder(demoFolderHome / ".local/share/Trash/files", 1'000'000'000);
    EXPECT_EQ(source->measureChildren(demoFolderHome / "Movies", {}),
              (FolderSizes{{(demoFolderHome / "Movies").native(), 44'100'000'000}}));
}

// One demo home: every folder listed with rows is the sum of them, before and after a cleanup, and the
// files the cleaning pages, the large files and the duplicates name are the folders' own, at the same sizes.
TEST(DemoFolderSource, FoldersAreTheSumOfTheirRowsAndHoldWhatEveryPageNames) {
    const DemoFolderSource source(demoFolderHome, 0);
    // Takes paths inside the home folder only, because the relative path is dereferenced
    // unchecked. A folder without a row in the size table counts as 0, which makes a listed folder
    // missing from the table show up as a wrong sum.
    auto sizeOf = [&](const std::filesystem::path& url) -> std::int64_t {
        const auto relative = source.relativePath(url);
        const auto& folders = DemoFolderSource::demoFolderSizes();
        const auto folder = std::find_if(folders.begin(), folders.end(),
                                         [&](const auto& row) { return row.first == *relative; });
        if (folder != folders.end()) {
            const FolderSizes measured = source.measureChildren(url, {});
            return measured.empty() ? 0 : measured.begin()->second;
        }
        return 0;
    };
    auto expectSums = [&](const char* when) {
        for (const auto& [path, bytes] : DemoFolderSource::demoFolderSizes()) {
            const std::filesystem::path url = demoFolderHome / path;
            const auto listing = source.listFolder(url);
            // Skips folders whose size has no rows to compare with, such as Library/Caches/Google,
            // and those that measure as 0, as a removed one may after the cleanup.
            if (!listing || listing->empty() || !sizeOf(url)) {
                continue;
            }
            std::int64_t rows = 0;
            for (const FolderEntry& entry : *listing) {
                rows += entry.isFolder ? sizeOf(entry.url) : entry.bytes.value_or(0);
            }
            EXPECT_EQ(rows, sizeOf(url)) << path << " " << when;
        }
    };
    expectSums("at first");
    // The sum check passes over empty listings, so these main folders are checked separately to
    // have rows at all.
    for (const char* folder : {"Pictures", "Music", "Movies", "Documents", "Downloads", "Desktop"}) {
        EXPECT_FALSE(source.listFolder(demoFolderHome / folder)->empty()) << folder;
    }

    std::map<std::string, std::int64_t> files;
    for (const auto& [path, bytes] : DemoFolderSource::demoFiles()) {
        files[(demoFolderHome / path).native()] = bytes;
    }
    std::map<std::string, std::int64_t> folders;
    for (const auto& [path, bytes] : DemoFolderSource::demoFolderSizes()) {
        folders[(demoFolderHome / path).native()] = bytes;
    }
    const auto now = std::chrono::system_clock::now();
    for (const auto& candidate : DemoData::demoCandidates(demoFolderHome, now)) {
        // The added slash keeps a sibling such as /Users/marenx from counting as part of the home
        // folder.
        if (!candidate.url.native().starts_with(demoFolderHome.native() + "/")) {
            continue; // the shared temporary folders
        }
        // Folders and files live in separate tables, so a candidate marked with the wrong kind is
        // not found and fails the test.
        const auto& table = candidate.fileKind == Wrenbase::FileKind::folder ? folders : files;
        const auto found = table.find(candidate.url.native());
        ASSERT_NE(found, table.end()) << candidate.url;
        EXPECT_EQ(found->second, candidate.bytes) << candidate.url;
    }
    for (const auto& group : DemoData::demoDuplicates(demoFolderHome, now)) {
        for (const auto& file : group.files) {
            const auto found = files.find(file.url.native());
            ASSERT_NE(found, files.end()) << file.url;
            EXPECT_EQ(found->second, file.reclaimable) << file.url;
        }
    }

    // A cleanup of some of them leaves every parent the sum of the rows left.
    for (const auto& candidate : DemoData::demoCandidates(demoFolderHome, now)) {
        // Large files stay in place, so the second round of sums covers a partial cleanup with
        // both removed and remaining rows.
        if (candidate.url.native().starts_with(demoFolderHome.native() + "/") &&
            candidate.kind != Wrenbase::CleanupKind::largeFiles) {
            source.noteRemoved(candidate.url, candidate.bytes);
        }
    }
    expectSums("after a cleanup");
}
