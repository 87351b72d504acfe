/*
 * Follows a removal through the model, from the list handed to removeCandidates() to the notice,
 * the outcome and the report. The list is split into what is deleted at once and what goes to the
 * Trash or needs a question, each group is cut into chunks, and each chunk is one call to the
 * engine. The results of the chunks are summed, with a reason for each item left behind. Most
 * tests script the engine's answers; those about stopping clear the script, so that a chunk stays
 * pending until the test finishes it. An unreadable keep list, a running scan or an empty list
 * ends the removal before the engine is called.
 */
#include "ModelFixture.h"

#include "Spacewren/Model/KeepListNotice.h"

#include "Wrenbase/Removal/SkippedItem.h"

using namespace Spacewren;
using Wrenbase::CleanupKind;
using Wrenbase::RebuildCost;
using Wrenbase::RemovalMode;

namespace {

class AppModelRemoval : public TestSupport::ModelFixture {
  protected:
    // The default answer removes all it is given. Tests replace it, or set it to nullptr to hold a
    // chunk open.
    AppModelRemoval() { engine.removeScript = TestSupport::ScriptedEngine::removingAll(); }

    // The number in the name gives each file its own path. The cost is irreversible whatever the
    // kind, yet caches made here are still deleted at once: for them the kind decides.
    CandidateList files(int count, CleanupKind kind, std::int64_t bytes = 1000) const {
        CandidateList list;
        for (int i = 0; i < count; ++i) {
            list.push_back(candidate("Movies/f" + std::to_string(i), bytes, kind, RebuildCost::irreversible));
        }
        return list;
    }

    // The sizes come in the order of the engine's calls, so they show how the list was cut.
    std::vector<std::size_t> chunkSizes() const {
        std::vector<std::size_t> sizes;
        for (const auto& call : engine.removeOp.calls) {
            sizes.push_back(std::get<0>(call).size());
        }
        return sizes;
    }

    // Waits for the end of the removal, so it fits only runs that need no help on the way. One
    // that asks a question or holds a chunk would time out here; such tests call
    // removeCandidates() themselves.
    AppModel::RemovalOutcome run(const CandidateList& list, std::optional<CleaningMode> mode = std::nullopt,
                                 bool allToTrash = false, bool showSummary = true) {
        auto future = model->removeCandidates(list, {}, mode, allToTrash, showSummary);
        EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
        return future.result();
    }
};

TEST_F(AppModelRemoval, ChunkSizes) {
    // The pairs fit a quarter of the count, rounded up, but at least 8: 32 / 4 = 8, 33 / 4 = 8.25
    // gives 9, and 37 / 4 = 9.25 gives 10.
    const std::pair<std::size_t, std::size_t> table[] = {{1, 8},  {8, 8},   {32, 8},  {33, 9},
                                                         {36, 9}, {37, 10}, {100, 25}};
    for (auto [count, size] : table) {
        EXPECT_EQ(AppModel::chunkSize(count), size) << count;
    }
    make();
    run(files(33, CleanupKind::largeFiles));
    // Three full chunks of 9 make 27, and the last one takes the remaining 6.
    EXPECT_EQ(chunkSizes(), (std::vector<std::size_t>{9, 9, 9, 6}));
}

TEST_F(AppModelRemoval, SafeModeDeletesCachesAtOnceAndTrashesTheRestWithoutAsking) {
    auto& m = make();
    settings->setTrashKeepDays(7);
    // The free space before and after the removal. It grows by 250 MB, just what the cache and the
    // log add up to, so the notice has no extra sentence about free space.
    engine.capacities = {1'000'000'000, 1'250'000'000};
    auto cache = candidate("Library/Caches/a", 200'000'000, CleanupKind::appCaches);
    auto log = candidate("Library/Logs/b", 50'000'000, CleanupKind::logs);
    auto movie =
        candidate("Movies/big.mov", 4'000'000'000, CleanupKind::largeFiles, RebuildCost::irreversible);
    // A title is recorded at each change to a busy status, so a needless extra change would fail
    // the comparison below as well.
    std::vector<QString> titles;
    QObject::connect(&m, &AppModel::statusChanged, [&] {
        if (m.status().busy) {
            titles.push_back(m.status().busy->title);
        }
    });

    // The movie is given first, but what is deleted goes ahead of what is trashed. Within a group
    // the order of the list is kept.
    auto outcome = run({movie, cache, log});
    EXPECT_FALSE(m.permanentDeletion());
    ASSERT_EQ(engine.removeOp.calls.size(), 2u);
    EXPECT_EQ(std::get<0>(engine.removeOp.calls[0]), (CandidateList{cache, log}));
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), RemovalMode::delete_);
    EXPECT_EQ(std::get<0>(engine.removeOp.calls[1]), CandidateList{movie});
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[1]), RemovalMode::trash);
    EXPECT_EQ(titles, (std::vector<QString>{"Deleting", "Moving to Trash"}));
    EXPECT_EQ(notice(m),
              "Freed 250 MB on disk. Moved 4.0 GB to the Trash. Spacewren deletes it for good after 7 days.");
    ASSERT_TRUE(m.noticeAction());
    EXPECT_EQ(m.noticeAction()->title, "Delete now");
    // Freed counts only what was deleted, 200 + 50 MB; removed adds the 4 GB that merely moved to
    // the Trash.
    EXPECT_EQ(outcome.freed, 250'000'000);
    EXPECT_EQ(outcome.removed, 4'250'000'000);
    EXPECT_EQ(outcome.removedIDs, (std::set<std::string>{cache.id, log.id, movie.id}));
    // Something was deleted with a gain and nothing was left alone: the report is shown.
    ASSERT_TRUE(m.cleanupSummary());
    EXPECT_EQ(m.cleanupSummary()->freed, 250'000'000);
    EXPECT_EQ(m.cleanupSummary()->trashed, 4'000'000'000);
    EXPECT_EQ(m.cleanupSummary()->items.size(), 3u);
    EXPECT_FALSE(m.isWorking());
    EXPECT_FALSE(m.isRemoving());
    EXPECT_TRUE(m.status().isIdle());
    // One removal is one tick, though it took two engine calls.
    EXPECT_EQ(m.cleanTick(), 1);
}

TEST_F(AppModelRemoval, FullModeAsksOnceForWhatDoesNotRebuildItselfAndNoRemovesNothing) {
    auto& m = make();
    settings->setCleaningMode(CleaningMode::full);
    // A status and a notice from before are set so that the test can see both come back after a
    // No.
    m.setStatus(ScanStatus::makeBusy("before", "/"));
    m.setLastNotice(QString("earlier"));
    auto cache = candidate("Library/Caches/a", 10, CleanupKind::appCaches);
    auto a = candidate("Movies/a", 100, CleanupKind::largeFiles);
    auto b = candidate("Downloads/b.dmg", 20, CleanupKind::installers);
    auto future = m.removeCandidates({cache, a, b}, {}, std::nullopt, false, true);
    // Checked without waiting: the question is up as soon as removeCandidates() returns.
    ASSERT_TRUE(m.permanentDeletion());
    // The cache is not part of the question, since it rebuilds itself: 100 + 20 = 120 bytes in two
    // items.
    EXPECT_EQ(m.permanentDeletion()->count, 2);
    EXPECT_EQ(m.permanentDeletion()->bytes, 120);
    EXPECT_TRUE(m.isWorking());
    m.answerPermanentDeletion(false);
    ASSERT_TRUE(waitFor([&] { return future.isFinished(); }));
    EXPECT_EQ(future.result(), AppModel::RemovalOutcome{});
    // A No spares the cache too, although it would have needed no question on its own.
    EXPECT_TRUE(engine.removeOp.calls.empty());
    EXPECT_FALSE(m.isWorking());
    EXPECT_EQ(notice(m), "earlier");
    EXPECT_EQ(m.status(), ScanStatus::makeBusy("before", "/"));
    EXPECT_EQ(m.candidates().size(), 0u);

    // Only caches, logs and developer junk: nothing to ask.
    auto yes = m.removeCandidates({cache}, {}, std::nullopt, false, false);
    EXPECT_FALSE(m.permanentDeletion());
    ASSERT_TRUE(waitFor([&] { return yes.isFinished(); }));
    EXPECT_EQ(std::get<1>(engine.removeOp.calls.at(0)), RemovalMode::delete_);
}

TEST_F(AppModelRemoval, AllToTrashMovesEverythingEvenInFullMode) {
    make();
    settings->setCleaningMode(CleaningMode::full);
    run({candidate("Library/Caches/a", 10, CleanupKind::appCaches),
         candidate("Movies/a", 100, CleanupKind::largeFiles)},
        std::nullopt, true);
    // With everything bound for the Trash there is one group, so both items share a call, and full
    // mode has nothing to ask about.
    ASSERT_EQ(engine.removeOp.calls.size(), 1u);
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), RemovalMode::trash);
}

// A stale worktree is developer junk, but only the user can recreate it (ignored files included).
TEST_F(AppModelRemoval, WhatOnlyTheUserCanRecreateIsNeverDeletedWithoutAQuestion) {
    auto& m = make();
    // Both items have the same kind. Only the rebuild cost sets them apart, so the kind alone
    // can't decide what is deleted at once.
    auto worktree = candidate("Code/old-worktree", 500, CleanupKind::developerJunk, RebuildCost::recreatable);
    auto build = candidate("Code/app/build", 700, CleanupKind::developerJunk, RebuildCost::slowerNextBuild);
    EXPECT_FALSE(AppModel::isDeletedAtOnce(worktree));
    EXPECT_TRUE(AppModel::isDeletedAtOnce(build));

    run({worktree, build}, CleaningMode::safe);
    ASSERT_EQ(engine.removeOp.calls.size(), 2u);
    EXPECT_EQ(std::get<0>(engine.removeOp.calls[0]), CandidateList{build});
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), RemovalMode::delete_);
    EXPECT_EQ(std::get<0>(engine.removeOp.calls[1]), CandidateList{worktree});
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[1]), RemovalMode::trash);

    auto future = m.removeCandidates({worktree, build}, {}, CleaningMode::full, false, false);
    ASSERT_TRUE(m.permanentDeletion());
    // The build folder is left out of the question: 500 bytes, not 1200.
    EXPECT_EQ(m.permanentDeletion()->count, 1);
    EXPECT_EQ(m.permanentDeletion()->bytes, 500);
    m.answerPermanentDeletion(false);
    ASSERT_TRUE(waitFor([&] { return future.isFinished(); }));
    // Still the two calls of the safe run above: the No added none.
    EXPECT_EQ(engine.removeOp.calls.size(), 2u);
}

// What was found in a folder a variable moved goes to the Trash in either mode, without a question, whatever
// its kind; Autopilot, which passes the safe mode, does the same.
TEST_F(AppModelRemoval, WhatAMovedFolderHoldsOnlyGoesToTheTrash) {
    auto& m = make();
    auto moved = candidate("Projects/thesis", 500, CleanupKind::appCaches);
    // This item and the cache below share a kind; the variable's name in movedBy is what turns it
    // from deletion to the Trash.
    moved.movedBy = "XDG_CACHE_HOME";
    auto log = candidate("Projects/thesis/logs", 300, CleanupKind::logs);
    log.movedBy = "XDG_STATE_HOME";
    auto cache = candidate(".cache/editor", 700, CleanupKind::appCaches);
    EXPECT_TRUE(AppModel::goesOnlyToTrash(moved));
    EXPECT_FALSE(AppModel::goesOnlyToTrash(cache));
    for (CleaningMode mode : {CleaningMode::safe, CleaningMode::full}) {
        // The engine is the same in both rounds, so the record is cleared for the indexes below to
        // start at 0.
        engine.removeOp.calls.clear();
        // The cache stands between the two moved items, which shows that they are picked out of
        // the list and still arrive in order.
        run({moved, cache, log}, mode);
        EXPECT_FALSE(m.permanentDeletion());
        ASSERT_EQ(engine.removeOp.calls.size(), 2u);
        EXPECT_EQ(std::get<0>(engine.removeOp.calls[0]), CandidateList{cache});
        EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), RemovalMode::delete_);
        EXPECT_EQ(std::get<0>(engine.removeOp.calls[1]), (CandidateList{moved, log}));
        EXPECT_EQ(std::get<1>(engine.removeOp.calls[1]), RemovalMode::trash);
    }
}

TEST_F(AppModelRemoval, StopDuringAHeldChunkLeavesEveryLaterItemAlone) {
    auto& m = make();
    // With 0 days the notice tells the user to empty the Trash, instead of naming the day of
    // deletion.
    settings->setTrashKeepDays(0);
    engine.removeScript = nullptr; // chunks wait for the test
    auto list = files(20, CleanupKind::largeFiles, 1'000'000);
    auto future = m.removeCandidates(list, {}, std::nullopt, false, true);
    // The first chunk is handed over before removeCandidates() returns, so it is pending here
    // already.
    ASSERT_EQ(engine.removeOp.pendingCount(), 1u);
    EXPECT_EQ(m.status(),
              ScanStatus::makeBusy("Moving to Trash", QString::fromStdString(list[0].url.string())));
    m.stopWork();
    // The title changes at once, but the chunk under way is not cut short: the stop takes effect
    // between chunks.
    EXPECT_EQ(m.status().busy->title, "Stopping");
    const auto chunk = std::get<0>(engine.removeOp.calls[0]);
    engine.removeOp.finish(Wrenbase::RemovalResult{chunk, {}, {}, 0, std::nullopt});
    ASSERT_TRUE(waitFor([&] { return future.isFinished(); }));
    EXPECT_EQ(engine.removeOp.calls.size(), 1u);
    // Twenty files go in chunks of 8. The held one is completed, 8 x 1 MB, and the other 12 are
    // not tried.
    EXPECT_EQ(notice(m),
              "Stopped. Moved 8 MB to the Trash; empty it to get the space back. 12 items were not removed "
              "because you stopped the cleanup.");
    ASSERT_TRUE(m.cleanupSummary());
    const auto left = m.cleanupSummary()->leftItems();
    ASSERT_EQ(left.size(), 12u);
    // The first item left is the one right after the finished chunk, at index 8.
    EXPECT_EQ(left[0].id, list[8].id);
    EXPECT_EQ(left[0].reason, "Not removed: you stopped the cleanup");
    // The request is cleared at the end, or it would carry over into the next removal.
    EXPECT_FALSE(m.stopRequested());
    EXPECT_FALSE(m.isRemoving());
    EXPECT_EQ(future.result().removedIDs.size(), 8u);
}

// A stop that comes while the last chunk is under way leaves nothing: the removal ended, and is not said to
// have stopped.
TEST_F(AppModelRemoval, StopDuringTheLastChunkLeavesNothingUntouched) {
    auto& m = make();
    settings->setTrashKeepDays(0);
    engine.removeScript = nullptr;
    // Three files fit in one chunk, so the stop can't find a later one to hold back.
    auto list = files(3, CleanupKind::largeFiles, 1'000'000);
    auto future = m.removeCandidates(list, {}, std::nullopt, false, true);
    m.stopWork();
    engine.removeOp.finish(Wrenbase::RemovalResult{list, {}, {}, 0, std::nullopt});
    ASSERT_TRUE(waitFor([&] { return future.isFinished(); }));
    EXPECT_EQ(notice(m), "Moved 3 MB to the Trash; empty it to get the space back.");
    // Nothing was deleted and nothing was left alone, so there is no report to show.
    EXPECT_FALSE(m.cleanupSummary());
}

// Each item left alone is counted under the reason that applied to it: the guard's refusals and failures are
// in use or protected, what a stop or a log that could not be written left is said so.
TEST_F(AppModelRemoval, TheNoticeCountsEachLeftItemUnderItsOwnReason) {
    const std::string held = "the deletion log is held by another program";
    // firstChunk makes the engine's answer from the chunk that was really sent. With stop set,
    // stopWork() is called while that chunk is still pending.
    struct Case {
        const char* name;
        std::function<Wrenbase::RemovalResult(const CandidateList&)> firstChunk;
        bool stop;
        std::string notice;
    };
    const Case cases[] = {
        {"a stop after a chunk that removed all",
         [](const CandidateList& chunk) {
             return Wrenbase::RemovalResult{chunk, {}, {}, 0, std::nullopt};
         },
         true, "Stopped. Freed 8 MB on disk. 12 items were not removed because you stopped the cleanup."},
        {"a stop after a chunk with a refusal",
         [](const CandidateList& chunk) {
             // Of the 8 items, one is skipped and one fails without a log problem. Both count as
             // in use or protected, so 6 MB are freed, and the 12 of the later chunks fall to the
             // stop.
             CandidateList removed(chunk.begin() + 2, chunk.end());
             return Wrenbase::RemovalResult{
                 removed, {{chunk[0], Wrenbase::SkipReason::fileOpen()}}, {chunk[1]}, 0, std::nullopt};
         },
         true,
         "Stopped. Freed 6 MB on disk. 2 items were left alone because they are in use or protected. 12 "
         "items "
         "were not removed because you stopped the cleanup."},
        {"a log taken during the first chunk",
         [&](const CandidateList& chunk) {
             // Three of the 8 are removed before the log is taken. The other five and the 12 not
             // tried share the log's reason, which is given without a count.
             CandidateList removed(chunk.begin(), chunk.begin() + 3);
             CandidateList untouched(chunk.begin() + 3, chunk.end());
             return Wrenbase::RemovalResult{removed, {}, untouched, 0, held};
         },
         false, "Freed 3 MB on disk. Not removed: the deletion log is held by another program."},
        {"a log taken during the first chunk, and a stop",
         [&](const CandidateList& chunk) {
             // When both happen the log's reason wins: the notice doesn't begin with "Stopped."
             // and no item is put down to the stop.
             CandidateList removed(chunk.begin(), chunk.begin() + 3);
             CandidateList untouched(chunk.begin() + 3, chunk.end());
             return Wrenbase::RemovalResult{removed, {}, untouched, 0, held};
         },
         true, "Freed 3 MB on disk. Not removed: the deletion log is held by another program."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& m = make();
        settings->setCleaningMode(CleaningMode::full);
        engine.removeScript = nullptr; // chunks wait for the test
        // The engine outlives the model of one case, so the calls of the case before must go for
        // index 0 to be this one's.
        engine.removeOp.calls.clear();
        auto list = files(20, CleanupKind::appCaches, 1'000'000);
        auto future = m.removeCandidates(list, {}, std::nullopt, false, true);
        ASSERT_TRUE(waitFor([&] { return engine.removeOp.pendingCount() == 1u; }));
        if (c.stop) {
            m.stopWork();
        }
        engine.removeOp.finish(c.firstChunk(std::get<0>(engine.removeOp.calls[0])));
        ASSERT_TRUE(waitFor([&] { return future.isFinished(); }));
        EXPECT_EQ(engine.removeOp.calls.size(), 1u) << "no later chunk is tried";
        EXPECT_EQ(notice(m), c.notice);
        ASSERT_TRUE(m.cleanupSummary());
        const auto left = m.cleanupSummary()->leftItems();
        const auto byStop = std::count_if(left.begin(), left.end(), [](const ItemReport& item) {
            return item.reason == "Not removed: you stopped the cleanup";
        });
        // The stop accounts for 20 - 8 = 12 items, and for none where the log ended the removal.
        EXPECT_EQ(byStop, c.stop && c.notice.starts_with("Stopped.") ? 12 : 0);
    }
}

TEST_F(AppModelRemoval, AnUnreadableKeepListRefusesWithoutTouchingTheEngine) {
    auto& m = make();
    settings->setKeepListUnreadable(true);
    const int capacityCalls = engine.availableCapacityCalls;
    // The empty list gets the notice as well, so the keep list is looked at before the list is
    // found to be empty; with a readable one an empty list posts nothing.
    for (const auto& list : {CandidateList{}, files(3, CleanupKind::largeFiles)}) {
        // Cleared in each round, or the notice of the first list would pass for that of the
        // second.
        m.setLastNotice(std::nullopt);
        auto outcome = run(list);
        EXPECT_EQ(outcome, AppModel::RemovalOutcome{});
        EXPECT_EQ(notice(m), Spacewren::keepListNotice(*settings).toStdString());
    }
    EXPECT_TRUE(engine.removeOp.calls.empty());
    // The refusal comes before the free space is read, not just before the first chunk.
    EXPECT_EQ(engine.availableCapacityCalls, capacityCalls);
    EXPECT_FALSE(m.isWorking());
}

TEST_F(AppModelRemoval, AnEmptyListDoesNothing) {
    auto& m = make();
    // The spy also catches a short change to busy and back, which the final status would not show.
    QSignalSpy statusChanged(&m, &AppModel::statusChanged);
    EXPECT_EQ(run({}), AppModel::RemovalOutcome{});
    EXPECT_FALSE(m.lastNotice());
    EXPECT_EQ(statusChanged.count(), 0);
}

TEST_F(AppModelRemoval, SkippedFailedAndUnloggedItemsAreReported) {
    auto& m = make();
    auto list = files(4, CleanupKind::appCaches, 10);
    engine.removeScript = [&](const CandidateList& chunk, RemovalMode) {
        // Two items skipped with different reasons, two that failed, and two log entries not
        // written. The notice sums the first two groups to 4, while the report keeps a reason for
        // each item.
        return Wrenbase::RemovalResult{{},
                                       {{chunk[0], Wrenbase::SkipReason::kept()},
                                        {chunk[1], Wrenbase::SkipReason::ownerRunning("node")}},
                                       {chunk[2], chunk[3]},
                                       2,
                                       std::nullopt};
    };
    auto outcome = run(list);
    EXPECT_EQ(outcome.removed, 0);
    EXPECT_EQ(notice(m),
              "4 items were left alone because they are in use or protected. 2 log entries could not be "
              "written.");
    ASSERT_TRUE(m.cleanupSummary());
    const auto& items = m.cleanupSummary()->items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].reason, "Skipped: in your Always keep list");
    EXPECT_EQ(items[1].reason, "Skipped: node is running");
    EXPECT_EQ(items[2].reason, "Couldn't remove");
    EXPECT_EQ(m.cleanupSummary()->freed, 0);
    // Nothing was removed, so the tick doesn't move, even though a report is shown.
    EXPECT_EQ(m.cleanTick(), 0);
}

// The log is held by another program: the engine touches nothing, and the later chunks are not tried.
TEST_F(AppModelRemoval, ALogHeldByAnotherProgramLeavesEveryItemWithTheWords) {
    auto& m = make();
    auto list = files(20, CleanupKind::largeFiles, 1'000'000);
    engine.removeScript = [&](const CandidateList& chunk, RemovalMode) {
        return Wrenbase::RemovalResult{
            {}, {}, chunk, 0, std::string("the deletion log is held by another program")};
    };
    auto outcome = run(list);
    EXPECT_EQ(outcome.removed, 0);
    EXPECT_EQ(engine.removeOp.calls.size(), 1u);
    EXPECT_EQ(notice(m), "Not removed: the deletion log is held by another program.");
    ASSERT_TRUE(m.cleanupSummary());
    const auto& items = m.cleanupSummary()->items;
    // Only the first chunk of 8 reached the engine, but the report lists all 20, the untried ones
    // with the same reason.
    ASSERT_EQ(items.size(), 20u);
    for (const auto& item : items) {
        EXPECT_EQ(item.reason, "Not removed: the deletion log is held by another program");
    }
}

TEST_F(AppModelRemoval, RemovingOnlyEmptyItemsRemovesNothing) {
    auto& m = make();
    // The engine reports both files as removed, but together they hold 0 bytes. The notice goes by
    // bytes, so it says that nothing was removed, and there is neither a tick nor a report.
    run(files(2, CleanupKind::appCaches, 0));
    EXPECT_EQ(notice(m), "Nothing was removed.");
    EXPECT_EQ(m.cleanTick(), 0);
    EXPECT_FALSE(m.cleanupSummary());
}

TEST_F(AppModelRemoval, TheFreedFigureIsWhatWasDeletedWhateverElseWritesToTheDisk) {
    struct Case {
        const char* name;
        std::int64_t freeBefore;
        std::int64_t freeAfter;
        const char* notice;
    };
    // The freed figure is the 23 MB deleted in each case, even where free space shrank. Growth is
    // mentioned only when it is more than that: 30 MB is, 10 MB is not.
    const Case cases[] = {
        {"another writer filled more than was deleted", 100'000'000, 90'000'000, "Freed 23 MB on disk."},
        {"another writer filled some of it", 100'000'000, 110'000'000, "Freed 23 MB on disk."},
        {"free space unchanged", 100'000'000, 100'000'000, "Freed 23 MB on disk."},
        {"free space grew by more", 100'000'000, 130'000'000,
         "Freed 23 MB on disk. Free space grew by 30 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& m = make();
        // The first value is read before the removal and the second after it; the report keeps the
        // first as freeBefore.
        engine.capacities = {c.freeBefore, c.freeAfter};
        auto outcome = run(files(1, CleanupKind::appCaches, 23'000'000));
        EXPECT_EQ(outcome.freed, 23'000'000);
        EXPECT_EQ(notice(m), c.notice);
        ASSERT_TRUE(m.cleanupSummary());
        EXPECT_EQ(m.cleanupSummary()->freed, 23'000'000);
        EXPECT_EQ(m.cleanupSummary()->freeBefore, c.freeBefore);
    }
}

TEST_F(AppModelRemoval, AScanRefusesTheRemovalWithItsNotice) {
    auto& m = make();
    // The list is not queued for later: the removal ends with an empty outcome, and the user has
    // to start it again after the scan.
    m.setIsScanning(true);
    EXPECT_EQ(run(files(1, CleanupKind::appCaches)), AppModel::RemovalOutcome{});
    EXPECT_EQ(notice(m), "Wait for the scan to finish.");
    EXPECT_TRUE(engine.removeOp.calls.empty());
}

} // namespace
