/*
 * Runs a FolderMap over in-memory tables and checks its sizes, order, totals and listings. Opening
 * a folder lists it through the fake source, then measures readable child folders of unknown size;
 * the sorted list and total follow from that. Scans, removals, put-backs and resizes change the
 * size table and drop, rebuild or reread listings. Listing and measuring finish later, so tests
 * wait for their results, while size changes can be checked as soon as the call returns.
 */
#include "Spacewren/Services/FolderMap.h"

#include "FakeFolderSource.h"
#include "Support/Units.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Spacewren::FolderMap;
using Spacewren::FolderSizes;
using TestSupport::FakeFolderSource;
using TestSupport::folderEntry;
using Wrenbase::FolderEntry;

struct MapFixture {
    // Declared before map, which is built from a copy of it. Copies share one State through the
    // shared pointer, so tables filled and folders released here reach the map's own source.
    FakeFolderSource source;
    FolderMap map{"/Users/a", std::make_shared<FakeFolderSource>(source), std::nullopt, std::nullopt};

    // Passing no children makes the folder unlistable, the same as having no entry at all. The
    // lock is needed because the source may be reading the tables on another thread.
    void list(const std::string& folder, std::optional<std::vector<FolderEntry>> children) {
        std::lock_guard lock(source.state->mutex);
        source.state->listings[folder] = std::move(children);
    }
    void result(const std::string& folder, FolderSizes sizes) {
        std::lock_guard lock(source.state->mutex);
        source.state->results[folder] = std::move(sizes);
    }
    // Opens the folder and waits until it is listed and its measuring is over.
    void open(const std::string& folder) {
        map.openFolder(folder);
        // A failed ASSERT leaves only this helper: the test is marked as failed but its remaining
        // lines still run.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return map.listings().contains(folder) && map.openMeasuring().empty(); }, 30000));
    }
};

TEST(FolderMap, TotalsCountOnlyReadableMeasurableChildrenOnceAllAreSized) {
    MapFixture f;
    // Set before opening, so that b's measurement stays pending until release() and the unfinished
    // state can be looked at.
    f.source.state->gated = true;
    f.list("/r", std::vector{folderEntry("/r/a", 100), folderEntry("/r/b"), folderEntry("/r/c", {}, false)});
    // Gives the unreadable c a known size, to show below that it stays out of the total.
    f.map.loadSizes({{"/r/c", 500}});
    EXPECT_FALSE(f.map.sortedChildren("/r"));

    f.map.openFolder("/r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.measuring().contains("/r/b"); }, 30000));
    // b is neither sized nor known to be unmeasurable yet.
    EXPECT_FALSE(f.map.totals().contains("/r"));
    EXPECT_FALSE(f.map.totalOf("/r"));

    f.source.release("/r/b"); // its measurement yields nothing
    // The empty result marks b as unmeasurable, which completes the total: 100 from a and nothing
    // from b or c.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.openMeasuring().empty(); }, 30000));
    EXPECT_EQ(f.map.unmeasurable(), Spacewren::FolderPathSet{"/r/b"});
    EXPECT_EQ(f.map.totalOf("/r"), 100); // c is unreadable: its known size never counts
    EXPECT_TRUE(f.map.measuring().empty());
    // The unreadable child was never measured and never joins the unmeasurable ones.
    EXPECT_EQ(f.source.started(), std::vector<std::string>{"/r/b"});
}

TEST(FolderMap, AFolderThatCannotBeListedIsClosedWithAnEmptyListing) {
    MapFixture f;
    f.list("/ok", std::vector<FolderEntry>{});
    // No table entry exists for /shut, so its listing fails, whereas /ok could be listed and is
    // merely empty.
    f.open("/shut");
    EXPECT_EQ(f.map.sortedChildren("/shut"), std::vector<FolderEntry>{});
    EXPECT_TRUE(f.map.closed().contains("/shut"));
    EXPECT_EQ(f.map.totalOf("/shut"), 0);
    EXPECT_EQ(f.map.sortedChildren("/ok"), std::nullopt); // never opened

    // New sizes also drop the listings, so the second open() cannot be satisfied by the empty one.
    f.map.loadSizes({{"/shut", 7}});
    f.list("/shut", std::vector{folderEntry("/shut/f", 3)});
    f.open("/shut");
    EXPECT_FALSE(f.map.closed().contains("/shut"));
    EXPECT_EQ(f.map.totalOf("/shut"), 7); // a scanned size wins over the listing's sum
    EXPECT_EQ(f.map.totals().at("/shut"), 3);
}

TEST(FolderMap, DisplayOrder) {
    MapFixture f;
    // The two entries carry no bytes of their own below; their order rests on these loaded sizes.
    f.map.loadSizes({{"/p/known1", GB}, {"/p/known2", GB}});
    struct Case {
        FolderEntry a, b;
        // Each pair is compared both ways, and false twice means that neither entry goes before
        // the other.
        bool aFirst, bFirst;
    };
    const Case cases[] = {
        {folderEntry("/p/x", 5 * GB), folderEntry("/p/y", 3 * GB), true, false},
        {folderEntry("/p/z", 1), folderEntry("/p/a"), true, false},        // sized before unsized
        {folderEntry("/p/known2"), folderEntry("/p/known1"), false, true}, // equal sizes: by name
        {folderEntry("/p/b"), folderEntry("/p/a"), false, true},           // both unsized: by name
        {folderEntry("/p/Zeta"), folderEntry("/p/alpha"), true, false},    // capitals first
        {folderEntry("/p/same"), folderEntry("/q/same"), false, false},    // equal names: unordered
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.map.isOrderedBefore(c.a, c.b), c.aFirst) << c.a.url << " " << c.b.url;
        EXPECT_EQ(f.map.isOrderedBefore(c.b, c.a), c.bFirst) << c.b.url << " " << c.a.url;
    }

    f.list("/p", std::vector{folderEntry("/p/alpha", 10), folderEntry("/p/known1"),
                             folderEntry("/p/Zeta", 10), folderEntry("/p/big", 3 * GB)});
    f.open("/p");
    std::vector<std::string> names;
    auto sorted = f.map.sortedChildren("/p");
    ASSERT_TRUE(sorted);
    for (const auto& entry : *sorted) {
        names.push_back(entry.name);
    }
    // 3 GB, then the loaded 1 GB of known1, then the tie at 10 bytes, where the capital Z sorts
    // before the small a.
    EXPECT_EQ(names, (std::vector<std::string>{"big", "known1", "Zeta", "alpha"}));
}

TEST(FolderMap, ChildEntriesIndexKnownFoldersByParentLargestFirst) {
    MapFixture f;
    // Only x and y qualify under /Users/a: zero and negative sizes are left out, deep belongs to
    // x, and /Users/ab shares just the leading text.
    f.map.loadSizes({{"/Users/a/x", 5},
                     {"/Users/a/y", 9},
                     {"/Users/a/zero", 0},
                     {"/Users/a/neg", -4},
                     {"/Users/a/x/deep", 3},
                     {"/Users/ab", 8},
                     {"relative", 1},
                     {"/top", 2}});
    auto entries = f.map.childEntries("/Users/a");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (FolderMap::ChildSize{"/Users/a/y", 9}));
    EXPECT_EQ(entries[1], (FolderMap::ChildSize{"/Users/a/x", 5}));
    // The parent of a top-level folder is the empty string here, not "/". The relative path is not
    // indexed under it.
    EXPECT_EQ(f.map.childEntries("").size(), 1u); // /top
    EXPECT_TRUE(f.map.childEntries("/nowhere").empty());

    // A change of sizes rebuilds the index.
    f.map.applyRemoval({{"/Users/a/y", 9}});
    EXPECT_EQ(f.map.childEntries("/Users/a"), (std::vector<FolderMap::ChildSize>{{"/Users/a/x", 5}}));
}

TEST(FolderMap, RemovalLowersKnownAncestorsNeverBelowZero) {
    MapFixture f;
    f.map.loadSizes({{"/Users/a/b/c", 2 * GB},
                     {"/Users/a/b", 3 * GB},
                     {"/Users", GB},
                     {"/Users/a/bc", 4 * GB},
                     {"/Users/a/b/c/d", 5},
                     {"/", 10 * GB}});
    // The known 2 GB is taken off, not the given 123 bytes: b drops from 3 GB to 1 GB, "/" from 10
    // GB to 8 GB, and /Users, which had only 1 GB, stops at zero.
    f.map.applyRemoval({{"/Users/a/b/c", 123}});
    const FolderSizes& sizes = f.map.sizes();
    EXPECT_FALSE(sizes.contains("/Users/a/b/c"));
    EXPECT_EQ(sizes.at("/Users/a/b"), GB);
    EXPECT_EQ(sizes.at("/Users"), 0);
    EXPECT_EQ(sizes.at("/Users/a/bc"), 4 * GB); // not an ancestor
    EXPECT_EQ(sizes.at("/"), 8 * GB);
    EXPECT_EQ(sizes.at("/Users/a/b/c/d"), 5); // left, no listing shows it
}

TEST(FolderMap, RemovalFreesTheKnownSizeElseTheListedSizeElseTheGivenOne) {
    MapFixture f;
    f.list("/r",
           std::vector{folderEntry("/r/known"), folderEntry("/r/file", 40), folderEntry("/r/other", 1)});
    f.map.loadSizes({{"/r", 1000}, {"/r/known", 300}});
    f.open("/r");
    ASSERT_EQ(f.map.totalOf("/r"), 1000);

    // The known 300 wins over the given 5: 1000 - 300 = 700.
    f.map.applyRemoval({{"/r/known", 5}});
    EXPECT_EQ(f.map.sizes().at("/r"), 700);
    // No scan sized this file, so the 40 bytes from its listing count: 700 - 40 = 660.
    f.map.applyRemoval({{"/r/file", 5}});
    EXPECT_EQ(f.map.sizes().at("/r"), 660);
    // Neither known nor listed, so the given 60 is all there is: 660 - 60 = 600.
    f.map.applyRemoval({{"/r/gone", 60}});
    EXPECT_EQ(f.map.sizes().at("/r"), 600);
    // The listing lost its removed children and was rebuilt.
    EXPECT_EQ(*f.map.sortedChildren("/r"), (std::vector<FolderEntry>{folderEntry("/r/other", 1)}));
    // The listing's own sum, from the one child left; the scanned size of /r stays separate at
    // 600.
    EXPECT_EQ(f.map.totals().at("/r"), 1);
}

TEST(FolderMap, PutBackRaisesKnownAncestorsAndListsItsFolderAgain) {
    MapFixture f;
    f.list("/r", std::vector{folderEntry("/r/other", 1)});
    f.map.loadSizes({{"/r", 1000}, {"/", 5000}, {"/r/back/old", 7}, {"/rx", 3}});
    f.open("/r");
    // Needed for the put-back to list the folder again at once; a map starts out not shown.
    f.map.setShown(true);
    const int listed = f.source.state->listCalls;

    // The item is back in the shown folder: its stale inner sizes go, the folders above grow, and the
    // folder is listed again so the item's row appears and is measured.
    f.list("/r", std::vector{folderEntry("/r/other", 1), folderEntry("/r/back", 300)});
    f.map.applyPutBack({{"/r/back", 300}});
    // Both ancestors gain 300. The item itself gets no entry yet, and /rx is untouched because it
    // only shares leading text with /r.
    EXPECT_EQ(f.map.sizes(), (FolderSizes{{"/r", 1300}, {"/", 5300}, {"/rx", 3}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.listings().contains("/r"); }, 30000));
    EXPECT_EQ(f.source.state->listCalls, listed + 1);
    EXPECT_EQ(f.map.listings().at("/r").size(), 2u);

    // Hidden, or into a folder not shown: the listing is only forgotten, to be read on the next open.
    f.map.setShown(false);
    // With zero bytes the sizes stay as they are, yet the listing is still dropped.
    f.map.applyPutBack({{"/r/back2", 0}});
    EXPECT_FALSE(f.map.listings().contains("/r"));
    EXPECT_EQ(f.map.sizes().at("/r"), 1300);
}

TEST(FolderMap, ATrashThatGrewOrShrankChangesItsFoldersAndIsListedAgain) {
    MapFixture f;
    const std::string trash = "/Users/a/.local/share/Trash/files";
    f.list(trash, std::vector{folderEntry(trash + "/old", 10)});
    // The .localx entry guards against matching ancestors by leading text alone.
    f.map.loadSizes({{"/Users/a", 1000},
                     {"/Users/a/.local", 100},
                     {"/Users/a/.local/share/Trash", 60},
                     {trash, 50},
                     {trash + "/old", 10},
                     {"/Users/a/.localx", 7}});
    f.open(trash);
    f.map.setShown(true);
    const int listed = f.source.state->listCalls;

    // Items moved in: the Trash and every folder above it grow; what was known inside it goes, and the
    // shown Trash is listed again.
    f.map.resizeFolder(trash, 135);
    // Each level gains the same 135, for example 50 + 135 = 185 for the Trash itself. The entry
    // for old is gone because sizes inside the folder are no longer reliable.
    EXPECT_EQ(f.map.sizes(), (FolderSizes{{"/Users/a", 1135},
                                          {"/Users/a/.local", 235},
                                          {"/Users/a/.local/share/Trash", 195},
                                          {trash, 185},
                                          {"/Users/a/.localx", 7}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.listings().contains(trash); }, 30000));
    EXPECT_EQ(f.source.state->listCalls, listed + 1);

    // Emptied: they shrink again, never below zero.
    f.map.setShown(false);
    // The full 200 comes off every level, even though the Trash held only 185: it stops at zero,
    // while .local goes from 235 to 35.
    f.map.resizeFolder(trash, -200);
    EXPECT_EQ(f.map.sizes().at(trash), 0);
    EXPECT_EQ(f.map.sizes().at("/Users/a/.local"), 35);
    EXPECT_EQ(f.map.sizes().at("/Users/a"), 935);
    EXPECT_FALSE(f.map.listings().contains(trash));
}

TEST(FolderMap, InvalidateSubtreeForgetsOnlyThatSubtreeAndOpensItAgain) {
    MapFixture f;
    f.list("/a/b", std::vector<FolderEntry>{});
    f.map.loadSizes({{"/a", 1}, {"/a/b", 2}, {"/a/b/c", 3}, {"/a/bc", 4}});
    f.open("/a/b");
    int listed = f.source.state->listCalls;
    f.map.invalidateSubtree("/a/b");
    // Unlike a removal, this leaves the parent's size alone: /a keeps its 1. The folder itself is
    // forgotten along with its contents.
    EXPECT_EQ(f.map.sizes(), (FolderSizes{{"/a", 1}, {"/a/bc", 4}}));
    EXPECT_EQ(f.map.current(), fs::path("/a/b"));
    // Listed again although setShown was never called, which differs from loadSizes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.listings().contains("/a/b"); }, 30000));
    EXPECT_EQ(f.source.state->listCalls, listed + 1);
}

TEST(FolderMap, LoadSizesClearsCachesAndRelistsOnlyWhileShown) {
    MapFixture f;
    f.list("/Users/a", std::vector{folderEntry("/Users/a/x")});
    f.result("/Users/a/x", {{"/Users/a/x", 5}});
    f.open("/Users/a");
    ASSERT_EQ(f.map.totalOf("/Users/a"), 5);
    QSignalSpy generation(&f.map, &FolderMap::generationChanged);

    f.map.loadSizes({{"/Users/a/y", 9}});
    EXPECT_EQ(generation.count(), 1);
    EXPECT_EQ(f.map.generation(), 1);
    EXPECT_TRUE(f.map.listings().empty());
    EXPECT_TRUE(f.map.sorted().empty());
    EXPECT_TRUE(f.map.totals().empty());
    EXPECT_EQ(f.map.sizes(), (FolderSizes{{"/Users/a/y", 9}}));
    // Gives an unwanted listing time to happen; the count must still be 1 from the first opening.
    QTest::qWait(50);
    EXPECT_EQ(f.source.state->listCalls, 1);

    f.map.setShown(true);
    // The measured 5 bytes of x were dropped with the old sizes, so the total returns only after x
    // has been listed and measured again.
    f.map.loadSizes({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.totalOf("/Users/a") == 5; }, 30000));
    EXPECT_EQ(f.source.state->listCalls, 2);
}

TEST(FolderMap, ObservedPropertiesSignalOnlyRealChanges) {
    MapFixture f;
    QSignalSpy current(&f.map, &FolderMap::currentChanged);
    QSignalSpy sizes(&f.map, &FolderMap::sizesChanged);
    // The map starts at its home folder, so this sets the value it already has and sends no
    // signal.
    f.map.setCurrent("/Users/a");
    f.map.setCurrent("/Users/b");
    f.map.loadSizes({});
    f.map.loadSizes({{"/x", 1}});
    f.map.loadSizes({{"/x", 1}});
    EXPECT_EQ(current.count(), 1);
    // Of the three loads only the second changes anything: the first is empty over empty, the
    // third repeats the same table.
    EXPECT_EQ(sizes.count(), 1);
    EXPECT_EQ(f.map.property("sizes").value<FolderSizes>(), (FolderSizes{{"/x", 1}}));
}

} // namespace
