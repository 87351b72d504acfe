/*
 * Drives the model's scan through a fake engine: startScan opens a sink, the test sends events or
 * an end into it, and the model's getters are checked afterwards. Progress events move the status
 * line and leading edge, size events fill the categories, and a Finished event carries the
 * snapshot that replaces the results. A scan can also end by error, cancellation, stopWork or a
 * newer start, and the tests fix what survives in those cases. The generation number ties an end
 * to its scan, so a late one cannot touch its successor. Ends are awaited with waitFor, since
 * isScanning need not drop at once.
 */
#include "ModelFixture.h"

#include "Wrenbase/Cancelled.h"

using namespace Spacewren;
using Wrenbase::Category;
using Wrenbase::CleanupKind;
using Wrenbase::ScanEvent;

namespace {

class AppModelScan : public TestSupport::ModelFixture {
  protected:
    static ScanEvent progress(const std::string& path) { return {ScanEvent::Progress{path, 1}}; }
    static ScanEvent size(Category category, std::int64_t bytes) {
        return {ScanEvent::CategorySize{category, bytes}};
    }
};

TEST_F(AppModelScan, StartClearsResultsButKeepsHealthSelectionAndHistory) {
    auto& m = make();
    m.setCandidates({candidate("Library/Caches/a", 1, CleanupKind::appCaches)});
    m.setCategories({{Category::apps, 5}});
    m.setHasScanned(true);
    m.setLastNotice(QString("old"));
    m.setNoticeAction(NoticeAction{"Go", [] {}});
    m.setVmDisks({WrenbaseDirect::VMDisk{}});
    m.setInstalledAppsList(std::vector<WrenbaseDirect::InstalledApp>{});
    m.setHealth(WrenbaseDirect::HealthReport{});
    m.setSelection({"x"});
    m.setSimulatorSelection({"s"});
    m.duplicates().setGroups(DuplicateGroups{});
    m.setPendingAutopilot(true);
    // The volume changes after make(), so the later check on m.volume() holds only if startScan
    // reads it again.
    engine.volume = {1000, 400};

    m.startScan();
    EXPECT_TRUE(m.isScanning());
    // The generation is 0 until a scan starts, so the first start gives 1.
    EXPECT_EQ(m.scanGeneration(), 1);
    EXPECT_FALSE(m.pendingAutopilot());
    EXPECT_EQ(m.volume(), engine.volume);
    EXPECT_TRUE(m.candidates().empty());
    EXPECT_TRUE(m.grouped().empty());
    EXPECT_TRUE(m.categories().empty());
    EXPECT_FALSE(m.hasScanned());
    EXPECT_FALSE(m.lastNotice());
    EXPECT_FALSE(m.noticeAction());
    EXPECT_TRUE(m.vmDisks().empty());
    EXPECT_FALSE(m.installedAppsList());
    EXPECT_FALSE(m.duplicates().groups());
    EXPECT_TRUE(m.health());
    // The ids "x" and "s" match no candidate, and the candidate list has just been emptied. The
    // selections must survive even so, as startScan does not prune them against the results.
    EXPECT_EQ(m.selection(), IdentifierSet{"x"});
    EXPECT_EQ(m.simulatorSelection(), IdentifierSet{"s"});
    EXPECT_EQ(m.status(), ScanStatus::makeBusy("Calculating", QString::fromStdString(home.path().string())));
    EXPECT_EQ(engine.scanSinks.size(), 1u);
}

TEST_F(AppModelScan, EventsAreAppliedAndTheFinishedSnapshotReplacesTheResults) {
    auto& m = make();
    m.startScan();
    auto& sink = engine.scanSinks.at(0);
    sink.send(progress((home / "Library/Caches/x").string()));
    // settle() stands between a send and its checks, so the test does not rely on send applying
    // the event at once.
    settle();
    EXPECT_EQ(m.status().busy->path.toStdString(), (home / "Library/Caches/x").string());
    // The leading edge comes from the path: one below Library/Caches in the home folder maps to
    // Category::caches.
    EXPECT_EQ(m.leadingEdge(), Category::caches);
    // A path outside every root moves the status line only.
    sink.send(progress("/opt/elsewhere"));
    settle();
    EXPECT_EQ(m.status().busy->path, "/opt/elsewhere");
    EXPECT_EQ(m.leadingEdge(), Category::caches);
    // A category event makes the Trash figure known during the scan.
    sink.send(size(Category::trash, 77));
    settle();
    EXPECT_EQ(m.sectionBytes(AppSection::trash), 77);
    EXPECT_EQ(m.leadingEdge(), Category::trash);

    Wrenbase::ScanSnapshot snapshot;
    snapshot.volume = {900, 300};
    snapshot.categories = {{Category::apps, 10}, {Category::trash, 77}};
    // This lone log candidate of 4 bytes is what the junk section must add up to once the snapshot
    // is in.
    snapshot.candidates = {candidate("Library/Logs/l", 4, CleanupKind::logs)};
    snapshot.unreadable = {Category::photos};
    snapshot.folders = {{home.path().string(), 1000}};
    sink.send({ScanEvent::Finished{snapshot}});
    sink.finish();
    ASSERT_TRUE(waitFor([&] { return !m.isScanning(); }));
    EXPECT_EQ(m.volume(), snapshot.volume);
    EXPECT_EQ(m.categories(), snapshot.categories);
    EXPECT_EQ(m.groupedBytes().at(AppSection::junk), 4);
    EXPECT_EQ(m.unreadable(), snapshot.unreadable);
    EXPECT_TRUE(m.hasScanned());
    // The scan date is the fixture's clock, which is why it can be compared exactly.
    EXPECT_EQ(m.lastScanDate(), clock);
    EXPECT_TRUE(m.status().isIdle());
    EXPECT_FALSE(m.leadingEdge());
    EXPECT_EQ(m.folderMap().sizes().at(home.path().string()), 1000);
}

TEST_F(AppModelScan, AnErrorAfterTwoCategoryEventsKeepsThoseSizesAndDropsTheRest) {
    auto& m = make();
    // Set beforehand so that the later check shows the failed scan removing it, not a suggestion
    // that never existed.
    m.setSuggestion(Wrenbase::Suggestion{});
    m.startScan();
    auto& sink = engine.scanSinks.at(0);
    sink.send(size(Category::apps, 10));
    sink.send(size(Category::music, 20));
    sink.fail(std::make_exception_ptr(std::runtime_error("The disk went away")));
    ASSERT_TRUE(waitFor([&] { return !m.isScanning(); }));
    // No snapshot arrived, so the sizes are the ones gathered from the two events, 10 and 20. The
    // scan date is still set, while hasScanned stays false: a date alone does not mean complete
    // results.
    EXPECT_EQ(m.categories(), (CategorySizes{{Category::apps, 10}, {Category::music, 20}}));
    EXPECT_TRUE(m.candidates().empty());
    EXPECT_FALSE(m.hasScanned());
    EXPECT_FALSE(m.suggestion());
    EXPECT_EQ(notice(m), "The scan stopped: The disk went away");
    EXPECT_EQ(m.lastScanDate(), clock);
    EXPECT_TRUE(m.scanStopped());
}

TEST_F(AppModelScan, AProducerThatGivesUpIsNoFailure) {
    auto& m = make();
    m.startScan();
    engine.scanSinks.at(0).send(size(Category::apps, 10));
    // Cancelled travels the same way as an error, through fail(), but its type makes the model end
    // the scan without a notice.
    engine.scanSinks.at(0).fail(std::make_exception_ptr(Wrenbase::Cancelled()));
    ASSERT_TRUE(waitFor([&] { return !m.isScanning(); }));
    EXPECT_FALSE(m.lastNotice());
    EXPECT_EQ(m.categories().at(Category::apps), 10);
}

TEST_F(AppModelScan, TwoStartsInARowLeaveOneScan) {
    auto& m = make();
    m.startScan();
    m.startScan();
    ASSERT_EQ(engine.scanSinks.size(), 2u);
    // The second start requests a stop on the first scan's token. It does not wait for that
    // producer to end, so late events have to be expected.
    EXPECT_TRUE(engine.scanSinks[0].stopToken().stop_requested());
    EXPECT_FALSE(engine.scanSinks[1].stopToken().stop_requested());
    EXPECT_EQ(m.scanGeneration(), 2);
    // Whatever the first scan still sends is dropped and cannot end the second one.
    engine.scanSinks[0].send(size(Category::apps, 1));
    engine.scanSinks[0].finish();
    settle();
    EXPECT_TRUE(m.isScanning());
    EXPECT_FALSE(m.status().isIdle());
    EXPECT_TRUE(m.categories().empty());
    // A stale end is ignored however it arrives.
    m.finishScan(1, true);
    // The current generation is 2, so an end that names generation 1 leaves the running scan
    // alone.
    EXPECT_TRUE(m.isScanning());

    engine.scanSinks[1].finish();
    ASSERT_TRUE(waitFor([&] { return !m.isScanning(); }));
}

TEST_F(AppModelScan, StoppingAScanKeepsTheSizesSoFar) {
    auto& m = make();
    m.startScan();
    // This has to follow startScan, which resets the flag. Set earlier, it would already be false
    // and stopWork would have nothing to clear.
    m.setPendingAutopilot(true);
    engine.scanSinks.at(0).send(size(Category::apps, 10));
    engine.scanSinks.at(0).send(progress((home / "Library/Caches").string()));
    settle();
    EXPECT_TRUE(m.isBusy());
    m.stopWork();
    EXPECT_FALSE(m.pendingAutopilot());
    EXPECT_TRUE(engine.scanSinks.at(0).stopToken().stop_requested());
    // The sink is neither finished nor failed here: the stop request by itself has to bring the
    // scan to its end.
    ASSERT_TRUE(waitFor([&] { return !m.isScanning(); }));
    EXPECT_TRUE(m.status().isIdle());
    EXPECT_FALSE(m.leadingEdge());
    EXPECT_EQ(m.lastScanDate(), clock);
    EXPECT_EQ(m.categories().at(Category::apps), 10);
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(notice(m), "Scan stopped. Sizes so far are shown; rescan for the full picture.");
    EXPECT_TRUE(m.scanStopped());
    // A new scan is no stopped one, while it runs and once it has finished.
    m.startScan();
    EXPECT_FALSE(m.scanStopped());
    // The snapshot is empty, yet the scan counts as complete. hasScanned follows from the Finished
    // event, not from results being found.
    engine.scanSinks.at(1).send({ScanEvent::Finished{}});
    engine.scanSinks.at(1).finish();
    ASSERT_TRUE(waitFor([&] { return !m.isScanning(); }));
    EXPECT_TRUE(m.hasScanned());
    EXPECT_FALSE(m.scanStopped());
}

TEST_F(AppModelScan, NoScanStartsWhileAnOperationHoldsTheModel) {
    auto& m = make();
    m.setCategories({{Category::apps, 3}});
    m.setLastNotice(QString("kept"));
    // beginWork claims the model, and startScan must turn back before it clears anything. That is
    // why the generation stays 0 and both the size of 3 and the notice are untouched.
    ASSERT_TRUE(m.beginWork());
    m.startScan();
    EXPECT_TRUE(engine.scanSinks.empty());
    EXPECT_FALSE(m.isScanning());
    EXPECT_EQ(m.scanGeneration(), 0);
    EXPECT_EQ(m.categories().at(Category::apps), 3);
    EXPECT_EQ(notice(m), "kept");
}

} // namespace
