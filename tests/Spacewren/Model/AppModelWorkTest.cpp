/*
 * Drives the model's work gate, its stop request, the question before permanent deletion and the
 * bookkeeping after a removal. Each test gets a model from make(), puts it into a state with the
 * model's own setters instead of running a real scan or removal, and reads the result back. The
 * engine is scripted, so a purge appears as a recorded call that the test finishes itself.
 */
#include "ModelFixture.h"

using namespace Spacewren;
using Wrenbase::Category;
using Wrenbase::CleanupKind;

namespace {

class AppModelWork : public TestSupport::ModelFixture {};

TEST_F(AppModelWork, TheGateRefusesDuringAScanWithANoticeAndDuringWorkSilently) {
    auto& m = make();
    m.setIsScanning(true);
    EXPECT_FALSE(m.beginWork());
    EXPECT_EQ(notice(m), "Wait for the scan to finish.");
    m.setIsScanning(false);
    // A marker text: it must survive the refused second beginWork(), which shows that a refusal
    // during work sets no notice.
    m.setLastNotice(QString("mine"));
    EXPECT_TRUE(m.beginWork());
    EXPECT_FALSE(m.beginWork());
    EXPECT_EQ(notice(m), "mine");

    m.setStatus(ScanStatus::makeBusy("Deleting", "/x"));
    // The model was made with the fixture's larger volume, so seeing {10, 5} afterwards shows that
    // endWork() reads the volume again.
    engine.volume = {10, 5};
    m.endWork(true);
    EXPECT_FALSE(m.isWorking());
    EXPECT_TRUE(m.status().isIdle());
    EXPECT_EQ(m.volume(), engine.volume);
    EXPECT_EQ(m.cleanTick(), 1);
    EXPECT_EQ(notice(m), "mine");
    // Ending with false leaves the tick at 1; ending with true is what moved it there.
    m.endWork(false);
    EXPECT_EQ(m.cleanTick(), 1);
}

TEST_F(AppModelWork, StopDuringARemovalKeepsThePathAndEndsBusyAtOnce) {
    auto& m = make();
    m.stopWork(); // nothing runs: nothing happens
    EXPECT_FALSE(m.stopRequested());
    EXPECT_FALSE(m.lastNotice());

    m.setIsRemoving(true);
    m.setStatus(ScanStatus::makeBusy("Deleting", "/Users/me/Library/Caches/x"));
    EXPECT_TRUE(m.isBusy());
    // Created after the removal began, so its count of 1 belongs to stopWork() alone.
    QSignalSpy busyChanged(&m, &AppModel::isBusyChanged);
    m.stopWork();
    EXPECT_TRUE(m.stopRequested());
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(busyChanged.count(), 1);
    EXPECT_EQ(m.status(), ScanStatus::makeBusy("Stopping", "/Users/me/Library/Caches/x"));

    // An idle status has no path to carry over, so "Stopping" gets an empty one.
    m.setStatus(ScanStatus::idle());
    m.stopWork();
    EXPECT_EQ(m.status(), ScanStatus::makeBusy("Stopping", ""));
}

TEST_F(AppModelWork, ANewQuestionAnswersTheOpenOneNo) {
    auto& m = make();
    auto a = candidate("Movies/a.mov", 100, CleanupKind::largeFiles);
    auto b = candidate("Movies/b.mov", 50, CleanupKind::largeFiles);
    auto first = m.confirmPermanentDeletion({a, b});
    ASSERT_TRUE(m.permanentDeletion());
    EXPECT_EQ(m.permanentDeletion()->count, 2);
    EXPECT_EQ(m.permanentDeletion()->bytes, 150);
    auto second = m.confirmPermanentDeletion({a});
    // No answer was given yet: asking the second question settled the first future with false, so
    // its caller is not left waiting.
    ASSERT_TRUE(first.isFinished());
    EXPECT_FALSE(first.result());
    EXPECT_EQ(m.permanentDeletion()->count, 1);
    m.answerPermanentDeletion(true);
    EXPECT_FALSE(m.permanentDeletion());
    ASSERT_TRUE(second.isFinished());
    EXPECT_TRUE(second.result());
    m.answerPermanentDeletion(false); // no question: nothing
}

TEST_F(AppModelWork, TrashNoticeTexts) {
    auto& m = make();
    settings->setTrashKeepDays(7);
    // Sizes use decimal units: 2,500,000,000 bytes read as 2.5 GB.
    EXPECT_EQ(m.trashNotice(2'500'000'000).toStdString(),
              "Moved 2.5 GB to the Trash. Spacewren deletes it for good after 7 days.");
    settings->setTrashKeepDays(0);
    EXPECT_EQ(m.trashNotice(3'000'000).toStdString(),
              "Moved 3 MB to the Trash; empty it to get the space back.");
}

TEST_F(AppModelWork, DeleteNowDeletesWhatWasLoggedFromOneSecondBeforeTheStart) {
    auto& m = make();
    // With zero days to keep, no button is offered.
    settings->setTrashKeepDays(0);
    m.offerDeleteNow(clock);
    EXPECT_FALSE(m.noticeAction());

    settings->setTrashKeepDays(30);
    m.offerDeleteNow(clock);
    ASSERT_TRUE(m.noticeAction());
    EXPECT_EQ(m.noticeAction()->title, "Delete now");
    m.noticeAction()->run();
    ASSERT_EQ(engine.purgeTrashedOp.calls.size(), 1u);
    EXPECT_EQ(m.status().busy->title, "Deleting");
    const auto& filter = std::get<0>(engine.purgeTrashedOp.calls[0]);
    Wrenbase::DeletionLogEntry entry;
    // The limit is inclusive: exactly one second before the start passes the filter, one
    // nanosecond earlier does not.
    entry.date = clock - std::chrono::seconds(1);
    EXPECT_TRUE(filter(entry));
    entry.date -= std::chrono::nanoseconds(1);
    EXPECT_FALSE(filter(entry));
    engine.purgeTrashedOp.finish({});
    settle();

    // Once the model is gone the button does nothing.
    m.offerDeleteNow(clock);
    ASSERT_TRUE(m.noticeAction());
    // Copied out, because the action has to outlive the model that holds it.
    auto action = *m.noticeAction();
    model.reset();
    action.run();
    EXPECT_EQ(engine.purgeTrashedOp.calls.size(), 1u);
}

TEST_F(AppModelWork, ApplyingARemovalMovesBytesBetweenCategories) {
    auto& m = make();
    auto cache = candidate("Library/Caches/a", 300, CleanupKind::appCaches);
    // Lies outside the home folder, so its bytes come off systemData although its kind is
    // largeFiles.
    auto stray = Wrenbase::CleanupCandidate("/opt/stray", 50, CleanupKind::largeFiles,
                                            Wrenbase::RebuildCost::irreversible);
    stray.companions = {"/opt/stray.sidecar"};
    auto kept = candidate("Library/Caches/b", 1, CleanupKind::appCaches);
    m.setCandidates({cache, stray, kept});
    m.setSelection({cache.id, kept.id});
    m.setCategories({{Category::caches, 200}, {Category::systemData, 1000}});
    m.folderMap().loadSizes({{"/opt", 5000}});

    // Caches stop at 0 (200 - 300 would be negative), systemData goes to 1000 - 50 = 950, and the
    // trash gains 300 + 50 = 350.
    m.applyRemoval({cache, stray}, true);
    EXPECT_EQ(m.categories(),
              (CategorySizes{{Category::caches, 0}, {Category::systemData, 950}, {Category::trash, 350}}));
    EXPECT_EQ(m.candidates(), CandidateList{kept});
    EXPECT_EQ(m.selection(), IdentifierSet{kept.id});
    EXPECT_EQ(m.folderMap().sizes().at("/opt"), 4950);

    // With false the bytes are not booked to the trash, which stays at 350.
    m.applyRemoval({kept}, false);
    EXPECT_EQ(m.categories().at(Category::trash), 350);
}

} // namespace
