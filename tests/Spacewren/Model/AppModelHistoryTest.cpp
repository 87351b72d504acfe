/*
 * Checks how a history reload turns log entries into the model's history, the lifetime freed
 * total, the milestone on an open cleanup report and the set of restorable entries. The fake
 * engine supplies the entries, either at once from a preset answer or later when a test finishes a
 * pending call. That lets tests decide the order in which overlapping reloads end. The total lives
 * in the settings together with the time it was counted through, so each reload adds only later
 * deletions.
 */
#include "ModelFixture.h"

#include "Spacewren/Services/WorkPool.h"

#include "Platform/Trash.h"

using namespace Spacewren;
using Wrenbase::DeletionLogEntry;

namespace {

class AppModelHistory : public TestSupport::ModelFixture {
  protected:
    // Lets every started reload run to its end.
    static void drain() {
        // Settling and waiting for the pool alternate because a finished task can hand back a
        // result that starts more work. The last settle takes in whatever the final round left.
        // Tests use this before asserting that something did not change.
        for (int round = 0; round < 3; ++round) {
            settle();
            taskPool().waitForDone();
        }
        settle();
    }

    // An entry dated back from the fixture's clock. It carries no Trash path, so it counts as
    // freed space but can't be put back.
    DeletionLogEntry deleted(std::int64_t bytes, std::chrono::seconds ago,
                             const std::string& path = "/x") const {
        return DeletionLogEntry{
            clock - ago, Wrenbase::LogMode::delete_, bytes, Wrenbase::LogStatus::deleted, path, std::nullopt,
            std::nullopt};
    }
};

TEST_F(AppModelHistory, OnlyTheLaterOfTwoOverlappingReloadsApplies) {
    auto& m = make();
    const DeletionLogEntries older = {deleted(1'000, std::chrono::seconds(60), "/older")};
    const DeletionLogEntries newer = {deleted(5'000, std::chrono::seconds(30), "/newer")};

    // The earlier reload finishes last.
    engine.historyOp.answer.reset();
    // With no preset answer this call stays pending until the test finishes it, while the next
    // reload is answered at once and overtakes it.
    m.reloadHistory();
    engine.historyOp.answer = newer;
    m.reloadHistory();
    ASSERT_TRUE(waitFor([&] { return m.history() == newer; }));
    engine.historyOp.answer = older;
    engine.historyOp.finish(older);
    drain();
    EXPECT_EQ(m.history(), newer);
    // The late answer must not reach the total either: 1,000 bytes of the older list would
    // otherwise show up here.
    EXPECT_EQ(settings->freedTotal().bytes, 5'000);

    // The earlier reload finishes first.
    const DeletionLogEntries first = {deleted(7, std::chrono::seconds(20), "/first")};
    const DeletionLogEntries second = {deleted(9, std::chrono::seconds(10), "/second")};
    engine.historyOp.answer.reset();
    m.reloadHistory();
    m.reloadHistory();
    engine.historyOp.finish(first);
    engine.historyOp.finish(second);
    // Both reads have to be outstanding before they are answered, or an answer would have no call
    // to go to.
    ASSERT_TRUE(waitFor([&] { return engine.historyOp.pendingCount() == 2; }));
    engine.historyOp.finish(first);
    engine.historyOp.finish(second);
    ASSERT_TRUE(waitFor([&] { return m.history() == second; }));
    drain();
    EXPECT_EQ(m.history(), second);
}

TEST_F(AppModelHistory, TheFirstCountSetsTheLifetimeTotalWithoutAMilestone) {
    engine.historyOp.answer = DeletionLogEntries{deleted(12'000'000'000, std::chrono::hours(48))};
    auto& m = make();
    // An open report gives a milestone somewhere to appear, so its absence below means something.
    m.setCleanupSummary(CleanupSummary{});
    m.reloadHistory();
    ASSERT_TRUE(waitFor([&] { return settings->freedTotal().bytes == 12'000'000'000; }));
    settle();
    // The total goes from nothing to 12 GB and so passes the 10 GB mark, but that is old history
    // being counted for the first time, not the work of this cleanup.
    EXPECT_FALSE(m.cleanupSummary()->milestone);
    // The weeks form a fixed row of 16, even though a single entry fills at most one of them.
    EXPECT_EQ(m.weeklyFreed().size(), 16u);
    EXPECT_TRUE(m.restorable().empty());
}

TEST_F(AppModelHistory, ACleanupThatCrossesAMilestoneMarksItsOpenReport) {
    Wrenbase::FreedTotal total;
    total.bytes = 9'500'000'000;
    // The entry below is ten seconds old and so later than this mark. It is counted once: 9.5 GB
    // plus 0.7 GB makes 10.2 GB, past the 10 GB milestone.
    total.countedThrough = clock - std::chrono::hours(1);
    settings->setFreedTotal(total);
    auto& m = make(); // counts nothing new
    EXPECT_EQ(settings->freedTotal(), total);

    engine.historyOp.answer = DeletionLogEntries{deleted(700'000'000, std::chrono::seconds(10))};
    m.setCleanupSummary(CleanupSummary{});
    m.reloadHistory();
    ASSERT_TRUE(waitFor([&] { return m.cleanupSummary()->milestone.has_value(); }));
    EXPECT_EQ(*m.cleanupSummary()->milestone, 10'000'000'000);
    EXPECT_EQ(settings->freedTotal().bytes, 10'200'000'000);

    // A report that shows a milestone keeps it.
    total = settings->freedTotal();
    // 10.2 GB plus 49.9 GB makes 60.1 GB, which passes the 50 GB milestone too, yet the report
    // stays at 10 GB.
    engine.historyOp.answer = DeletionLogEntries{deleted(49'900'000'000, std::chrono::seconds(1))};
    m.reloadHistory();
    ASSERT_TRUE(waitFor([&] { return settings->freedTotal().bytes == 60'100'000'000; }));
    EXPECT_EQ(*m.cleanupSummary()->milestone, 10'000'000'000);
}

TEST_F(AppModelHistory, TheReportLearnsOfItsMilestoneWithTheTotalThatCrossedIt) {
    Wrenbase::FreedTotal total;
    total.bytes = 17'600'000'000;
    total.countedThrough = clock - std::chrono::hours(1);
    settings->setFreedTotal(total);
    auto& m = make();
    m.setCleanupSummary(CleanupSummary{});
    // What a view built on the report's change would read as the lifetime total.
    std::optional<std::int64_t> totalSeen;
    // Reading the settings inside the handler tests the order of the two updates: the total must
    // be stored before the report announces its milestone. 17.6 GB plus 45.6 GB gives 63.2 GB, so
    // a stale total would read 17.6.
    QObject::connect(&m, &AppModel::cleanupSummaryChanged, [&] {
        if (m.cleanupSummary() && m.cleanupSummary()->milestone) {
            totalSeen = settings->freedTotal().bytes;
        }
    });
    engine.historyOp.answer = DeletionLogEntries{deleted(45'600'000'000, std::chrono::seconds(10))};
    m.reloadHistory();
    ASSERT_TRUE(waitFor([&] { return totalSeen.has_value(); }));
    EXPECT_EQ(*m.cleanupSummary()->milestone, 50'000'000'000);
    EXPECT_EQ(*totalSeen, 63'200'000'000);
}

TEST_F(AppModelHistory, AnEntryWhoseTrashCopyIsGoneIsNotRestorable) {
    // A real move to the Trash, with the record that names where the item came from.
    TestSupport::writeFile(home / "orig/kept", "x");
    const auto inTrash = Platform::moveToTrash(home / "orig/kept", home.path());
    DeletionLogEntry present{clock,
                             Wrenbase::LogMode::trash,
                             1,
                             Wrenbase::LogStatus::trashed,
                             (home / "orig/kept").string(),
                             inTrash.string(),
                             std::nullopt};
    DeletionLogEntry gone = present;
    gone.path = (home / "orig/gone").string();
    // Names a file beside the real one in the Trash that was never created. The two entries differ
    // only in their paths, so only the check for the file can tell them apart.
    gone.trashPath = (inTrash.parent_path() / "gone").string();
    engine.historyOp.answer = DeletionLogEntries{present, gone};
    auto& m = make();
    ASSERT_TRUE(waitFor([&] { return m.history().size() == 2; }));
    EXPECT_EQ(m.restorable(), DeletionLogEntrySet{present});
}

} // namespace
