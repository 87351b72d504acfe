/*
 * Drives DuplicateSearch through the Qt event loop with a fake engine and a fake removal model, so
 * each test decides when a search or a removal is answered. A search publishes groups of identical
 * files plus a selection of paths, and trashing hands the selected copies to the model, then
 * prunes both according to the ids reported as removed. Tests that only look at groups and
 * selection use made-up paths, while the trashing tests write real files because file stamps are
 * compared before anything is removed. Results arrive asynchronously, so a test has to let the
 * event loop run before it checks them.
 */
#include "Spacewren/Services/DuplicateSearch.h"

#include "Spacewren/Services/CandidateRemoving.h"
#include "Support/App/FakeEngine.h"
#include "Support/TempDir.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Spacewren::CleaningMode;
using Spacewren::DuplicateGroups;
using Spacewren::DuplicateSearch;
using Spacewren::DuplicateSelection;
using Spacewren::RemovalOutcome;
using TestSupport::FakeEngine;
using TestSupport::FakeOperation;
using Wrenbase::CleanupCandidate;
using Wrenbase::DuplicateFile;
using Wrenbase::DuplicateGroup;

// Upper limit in milliseconds, not a delay: the waits return as soon as their condition holds.
constexpr int searchWait = 30000;

// The app model's removal, answered by the test.
class FakeModel : public Spacewren::CandidateRemoving {
  public:
    // Public so that a test can see the searches DuplicateSearch starts by itself through
    // engine().
    FakeEngine fakeEngine;
    FakeOperation<RemovalOutcome, std::vector<CleanupCandidate>, QString, std::optional<CleaningMode>, bool,
                  bool>
        removeOp;

    // Records the arguments and hands back the operation's future, which lets a test inspect the
    // request first and choose the outcome afterwards with removeOp.finish().
    QFuture<RemovalOutcome> removeCandidates(const std::vector<CleanupCandidate>& candidates,
                                             const QString& statusTitle, std::optional<CleaningMode> mode,
                                             bool toTrash, bool showSummary) override {
        return removeOp(candidates, statusTitle, mode, toTrash, showSummary);
    }
    Spacewren::DiskEngine& engine() override { return fakeEngine; }
};

// The stamp is read at the moment of the call, so it describes the file as it is then and goes
// stale if the file is replaced later.
DuplicateFile copy(const fs::path& url, std::int64_t reclaimable = 10) {
    return DuplicateFile{url, std::nullopt, std::nullopt, reclaimable, Wrenbase::FileStamp::read(url)};
}

DuplicateGroup group(const std::string& id, std::vector<DuplicateFile> files) {
    return DuplicateGroup{id, 10, std::move(files)};
}

// Groups of copies that exist as files in a temporary folder, so their stamps can be read again.
struct OnDisk {
    TestSupport::TempDir dir;
    // The file has to be written before copy() runs, otherwise the stamp would not describe it. A
    // name used twice in one folder refers to the same path.
    DuplicateFile file(const std::string& name, std::int64_t reclaimable = 10) {
        TestSupport::writeFile(dir / name, "same contents");
        return copy(dir / name, reclaimable);
    }
};

// Selections hold paths as strings, so this builds the same path as file() and returns its string
// form for comparison.
std::string pathOf(const OnDisk& disk, const std::string& name) {
    return (disk.dir / name).native();
}

// A search that shows the result of an earlier one.
struct EarlierResult {
    DuplicateSearch search;
    // Initialized before the constructor body runs, and const so that tests can compare against it
    // after the search has been touched.
    const DuplicateGroups groups{group("old", {copy("/o/a"), copy("/o/b")})};
    EarlierResult() {
        search.setGroups(groups);
        search.setSelection({"/o/b"});
    }
};

// Returns at once when no search is running, and false if the search is still running after
// searchWait.
bool finished(const DuplicateSearch& search) {
    return QTest::qWaitFor([&] { return !search.isSearching(); }, searchWait);
}

// Each of the 250 groups has three copies of 10 bytes. Selecting two copies in 200 groups gives
// 400 paths and 4000 bytes, whereas the reclaimable total counts two copies in all 250 groups,
// 5000 bytes. Groups 199 and 200 sit on either side of the limit.
TEST(DuplicateSearch, ASearchSelectsEveryCopyButTheFirstInTheFirst200Groups) {
    FakeEngine engine;
    DuplicateGroups found;
    for (int g = 0; g < 250; ++g) {
        std::string base = "/d/" + std::to_string(g) + "/";
        found.push_back(group(std::to_string(g), {copy(base + "a"), copy(base + "b"), copy(base + "c")}));
    }
    // With the answer set in advance no finish() call is needed, yet the result still arrives
    // later, which is why isSearching() holds right after start().
    engine.findDuplicatesOp.answer = found;
    DuplicateSearch search;
    EXPECT_EQ(search.selectedBytes(), 0);
    EXPECT_EQ(search.reclaimableBytes(), 0);

    search.start(engine);
    EXPECT_TRUE(search.isSearching());
    EXPECT_TRUE(search.hasTask());
    ASSERT_TRUE(finished(search));
    EXPECT_EQ(search.groups(), found);
    EXPECT_EQ(search.selection().size(), 400u);
    EXPECT_TRUE(search.selection().contains("/d/199/b"));
    EXPECT_TRUE(search.selection().contains("/d/199/c"));
    EXPECT_FALSE(search.selection().contains("/d/199/a"));
    EXPECT_FALSE(search.selection().contains("/d/200/b"));
    EXPECT_EQ(search.selectedBytes(), 4000);
    EXPECT_EQ(search.reclaimableBytes(), 5000);
    EXPECT_TRUE(search.hasTask()) << "kept after it finished";

    search.setSelection({});
    EXPECT_EQ(search.selectedBytes(), 0);
    EXPECT_EQ(search.reclaimableBytes(), 5000) << "independent of the selection";
}

// The rule depends on the whole group: with b and c selected, toggling a is refused because no
// copy would be left, but with only c selected it is accepted since b stays free. The first copy
// has no special protection here.
TEST(DuplicateSearch, ToggleKeepsOneCopyOfEachGroupUnselected) {
    const std::vector<DuplicateFile> files{copy("/g/a"), copy("/g/b"), copy("/g/c")};
    struct Case {
        const char* name;
        DuplicateSelection before;
        const char* toggled;
        DuplicateSelection after;
    };
    const Case cases[] = {
        {"selected copy is deselected", {"/g/b", "/g/c"}, "/g/b", {"/g/c"}},
        {"the only unselected copy stays", {"/g/b", "/g/c"}, "/g/a", {"/g/b", "/g/c"}},
        {"first copy selected while another is free", {"/g/c"}, "/g/a", {"/g/a", "/g/c"}},
        {"selected first copy is deselected", {"/g/a", "/g/b"}, "/g/a", {"/g/b"}},
    };
    for (const Case& c : cases) {
        DuplicateSearch search;
        search.setSelection(c.before);
        search.toggleCopy(copy(c.toggled), files);
        EXPECT_EQ(search.selection(), c.after) << c.name;
    }
    DuplicateSearch search;
    search.setSelection({"/g/b", "/g/c"});
    // Unlike toggleCopy(), this takes just a path, since deselecting can never leave a group
    // without a kept copy.
    search.deselectCopy("/g/c");
    EXPECT_EQ(search.selection(), DuplicateSelection{"/g/b"});
}

TEST(DuplicateSearch, ANewSearchCancelsTheRunningOneWhoseResultIsNeverApplied) {
    FakeEngine engine;
    EarlierResult f;
    DuplicateSearch& search = f.search;
    const DuplicateGroups& earlier = f.groups;

    search.start(engine);
    // Starting again cancels the first request, but the fake keeps it pending so that it can still
    // deliver a late answer.
    search.start(engine);
    ASSERT_EQ(engine.findDuplicatesOp.pendingCount(), 2u);
    EXPECT_TRUE(engine.findDuplicatesOp.oldestCancelled());
    EXPECT_EQ(search.groups(), earlier) << "an earlier result stays visible while searching";

    // Answers the older, cancelled request while the newer one is still open.
    engine.findDuplicatesOp.finish({group("first", {copy("/f/a"), copy("/f/b")})});
    // A wrongly applied result would show up only once the event loop has run, so the checks below
    // would prove nothing without this wait.
    QTest::qWait(50);
    EXPECT_EQ(search.groups(), earlier);
    EXPECT_TRUE(search.isSearching());

    const DuplicateGroups second{group("second", {copy("/s/a"), copy("/s/b")})};
    engine.findDuplicatesOp.finish(second);
    ASSERT_TRUE(finished(search));
    EXPECT_EQ(search.groups(), second);
    EXPECT_EQ(search.selection(), DuplicateSelection{"/s/b"});
}

TEST(DuplicateSearch, CancelKeepsTheResultAndStopsTheSearch) {
    FakeEngine engine;
    EarlierResult f;
    DuplicateSearch& search = f.search;
    const DuplicateGroups& earlier = f.groups;
    search.start(engine);
    // Created after start() so that the count covers the signal from cancel() alone.
    QSignalSpy task(&search, &DuplicateSearch::taskChanged);

    search.cancel();
    EXPECT_FALSE(search.isSearching());
    EXPECT_FALSE(search.hasTask());
    EXPECT_EQ(task.count(), 1);
    EXPECT_TRUE(engine.findDuplicatesOp.oldestCancelled());
    // The cancelled request still answers, with an empty list that would wipe the earlier groups
    // if it were applied.
    engine.findDuplicatesOp.finish({});
    QTest::qWait(50);
    EXPECT_EQ(search.groups(), earlier);
    EXPECT_EQ(search.selection(), DuplicateSelection{"/o/b"});
}

// Covers a group that shrinks to one copy, a group that loses one of three, and a group without
// selected copies, all in one removal.
TEST(DuplicateSearch, TrashingTakesTheRemovedCopiesOutOfGroupsAndSelection) {
    OnDisk disk;
    FakeModel model;
    DuplicateSearch search;
    const DuplicateGroup three = group("three", {disk.file("t1"), disk.file("t2", 20), disk.file("t3", 30)});
    const DuplicateGroup loses = group("loses", {disk.file("l1"), disk.file("l2"), disk.file("l3")});
    const DuplicateGroup untouched = group("free", {disk.file("u1"), disk.file("u2")});
    search.setGroups(DuplicateGroups{three, loses, untouched});
    // Leaves t1 and l1 as the kept copies. The four candidates follow group order and then file
    // order: t2, t3, l2, l3.
    search.setSelection({pathOf(disk, "t2"), pathOf(disk, "t3"), pathOf(disk, "l2"), pathOf(disk, "l3")});

    QFuture<void> done = search.trashSelectedCopies(model);
    ASSERT_EQ(model.removeOp.calls.size(), 1u);
    const auto& [candidates, title, mode, toTrash, summary] = model.removeOp.calls[0];
    EXPECT_EQ(title, "Moving copies to the Trash");
    EXPECT_FALSE(mode.has_value());
    EXPECT_TRUE(toTrash);
    EXPECT_TRUE(summary);
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0].url, disk.dir / "t2");
    EXPECT_EQ(candidates[0].bytes, 20);
    EXPECT_EQ(candidates[0].kind, Wrenbase::CleanupKind::duplicates);
    EXPECT_EQ(candidates[0].cost, Wrenbase::RebuildCost::irreversible);

    // Everything of the first group went; the second group lost only l2 (l3 was skipped).
    model.removeOp.finish(RemovalOutcome{60, 3, {candidates[0].id, candidates[1].id, candidates[2].id}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, searchWait));
    ASSERT_TRUE(search.groups());
    // The first group is down to t1 alone, which is no longer a duplicate of anything, so the
    // group disappears. The skipped l3 stays both listed and selected, ready for another attempt.
    ASSERT_EQ(search.groups()->size(), 2u);
    EXPECT_EQ((*search.groups())[0].id, "loses");
    EXPECT_EQ((*search.groups())[0].files, (std::vector{loses.files[0], loses.files[2]}));
    EXPECT_EQ((*search.groups())[1], untouched);
    EXPECT_EQ(search.selection(), DuplicateSelection{pathOf(disk, "l3")});
}

TEST(DuplicateSearch, ARefusedRemovalChangesNothing) {
    OnDisk disk;
    FakeModel model;
    DuplicateSearch search;
    const DuplicateGroups groups{group("g", {disk.file("a"), disk.file("b")})};
    search.setGroups(groups);
    search.setSelection({pathOf(disk, "b")});
    QFuture<void> done = search.trashSelectedCopies(model);
    // A default outcome carries no removed ids, so nothing is pruned, and the future still
    // finishes.
    model.removeOp.finish(RemovalOutcome{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, searchWait));
    EXPECT_EQ(search.groups(), groups);
    EXPECT_EQ(search.selection(), DuplicateSelection{pathOf(disk, "b")});
    EXPECT_TRUE(model.fakeEngine.findDuplicatesOp.calls.empty());
}

// Trashing a copy is acceptable only while the kept one is still the file that was compared. One
// group has a kept copy whose stamp no longer matches, the other has no stamp to check, so neither
// yields a candidate and a fresh search starts on the model's engine.
TEST(DuplicateSearch, AChangedKeptCopyRemovesNothingAndSearchesAgain) {
    OnDisk disk;
    FakeModel model;
    DuplicateSearch search;
    DuplicateGroup changed = group("changed", {disk.file("k"), disk.file("c")});
    DuplicateGroup unstamped = group("unstamped", {disk.file("n"), disk.file("m")});
    // Clears the stamp of n, the unselected copy that would remain after m is trashed.
    unstamped.files[0].stamp.reset();
    // The kept copy is replaced by another file of the same name since the search.
    fs::remove(disk.dir / "k");
    TestSupport::writeFile(disk.dir / "k2", "other");
    fs::rename(disk.dir / "k2", disk.dir / "k");
    search.setGroups(DuplicateGroups{changed, unstamped});
    search.setSelection({pathOf(disk, "c"), pathOf(disk, "m")});

    search.trashSelectedCopies(model);
    EXPECT_TRUE(model.removeOp.calls.empty());
    EXPECT_EQ(model.fakeEngine.findDuplicatesOp.calls.size(), 1u);
    EXPECT_TRUE(search.isSearching());
}

// Setting nullopt on a new search changes nothing, the first empty list differs from nullopt and
// signals, and the second equals it. That makes one groups signal, so "no result" and "no
// duplicates found" are distinct states.
TEST(DuplicateSearch, PropertiesSignalOnlyRealChanges) {
    DuplicateSearch search;
    QSignalSpy groups(&search, &DuplicateSearch::groupsChanged);
    QSignalSpy selection(&search, &DuplicateSearch::selectionChanged);
    QSignalSpy searching(&search, &DuplicateSearch::isSearchingChanged);
    search.setGroups(std::nullopt);
    search.setGroups(DuplicateGroups{});
    search.setGroups(DuplicateGroups{});
    search.setSelection({});
    search.deselectCopy("/nothing");
    search.setSearching(false);
    // Cancelling without a running search must not signal either.
    search.cancel();
    EXPECT_EQ(groups.count(), 1);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(searching.count(), 0);
}

} // namespace
