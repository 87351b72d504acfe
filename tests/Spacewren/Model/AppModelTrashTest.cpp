/*
 * Covers the three ways the model deletes from the Trash: the scheduled purge, a deletion the user
 * asked for, and emptying it whole. The first two hand the engine's purge a filter over log
 * entries; the last calls emptyTrash and reads free space before and after. The fake engine
 * records its calls and replies with a preset answer or error, or when finish is called. Results
 * land in the notice, the Trash category, the cleanup summary and cleanTick, which the tests read
 * once isWorking is false.
 */
#include "ModelFixture.h"

#include "Wrenbase/Removal/TrashError.h"

using namespace Spacewren;
using Wrenbase::Category;
using Wrenbase::DeletionLogEntry;

namespace {

class AppModelTrash : public TestSupport::ModelFixture {
  protected:
    // Only the date is filled in, as the keep period is judged by age.
    static DeletionLogEntry dated(Wrenbase::Date date) {
        DeletionLogEntry entry;
        entry.date = date;
        return entry;
    }
};

TEST_F(AppModelTrash, ThePurgeTakesWhatIsOlderThanTheKeepPeriodAtMostOnceAnHour) {
    auto& m = make();
    settings->setTrashKeepDays(0);
    // With 0 days the purge is off: it neither calls the engine nor records a time, so raising the
    // setting takes effect at the next call.
    m.scheduleTrashPurge();
    EXPECT_TRUE(engine.purgeTrashedOp.calls.empty());
    EXPECT_FALSE(m.lastTrashPurge());

    settings->setTrashKeepDays(7);
    m.scheduleTrashPurge();
    ASSERT_EQ(engine.purgeTrashedOp.calls.size(), 1u);
    EXPECT_EQ(m.lastTrashPurge(), clock);
    const auto& filter = std::get<0>(engine.purgeTrashedOp.calls[0]);
    // 7 days × 86'400 seconds = 604'800. The limit is strict: an entry one nanosecond older goes,
    // one exactly at the cutoff stays.
    const auto cutoff = clock - std::chrono::seconds(604'800);
    EXPECT_TRUE(filter(dated(cutoff - std::chrono::nanoseconds(1))));
    EXPECT_FALSE(filter(dated(cutoff)));
    EXPECT_TRUE(m.status().isIdle()); // quiet
    // The purge removes 500 bytes, but there is no Trash entry to subtract from. One is created
    // and held at 0 so that it cannot become -500.
    engine.purgeTrashedOp.finish({3, 500});
    ASSERT_TRUE(waitFor([&] { return !m.isWorking(); }));
    EXPECT_FALSE(m.lastNotice());
    EXPECT_EQ(m.categories().at(Category::trash), 0); // created, floored at 0
    EXPECT_EQ(m.cleanTick(), 1);

    // Exactly 3600 seconds after the last purge is still too early; more than an hour has to pass.
    clock += std::chrono::seconds(3600);
    m.scheduleTrashPurge();
    EXPECT_EQ(engine.purgeTrashedOp.calls.size(), 1u);

    // An attempt that the gate turns away still counts for the hour.
    clock += std::chrono::seconds(1);
    m.setIsScanning(true);
    m.scheduleTrashPurge();
    // 3601 seconds have passed, so an attempt is due. The running scan blocks it, but its time is
    // recorded first and the hour starts over.
    EXPECT_EQ(m.lastTrashPurge(), clock);
    EXPECT_EQ(engine.purgeTrashedOp.calls.size(), 1u);
    m.setIsScanning(false);
    clock += std::chrono::seconds(1800);
    m.scheduleTrashPurge();
    EXPECT_EQ(engine.purgeTrashedOp.calls.size(), 1u);
    // 1800 + 1801 = 3601 seconds since the blocked attempt, which is just over the hour.
    clock += std::chrono::seconds(1801);
    m.scheduleTrashPurge();
    EXPECT_EQ(engine.purgeTrashedOp.calls.size(), 2u);
}

TEST_F(AppModelTrash, AVisibleDeleteReportsWhatWentOrWhyNothingDid) {
    auto& m = make();
    m.setCategories({{Category::trash, 2'000'000'000}});
    engine.purgeTrashedOp.answer = DiskEngine::Purged{2, 1'500'000'000};
    m.deleteTrashedForGood([](const DeletionLogEntry&) { return true; }, false);
    EXPECT_EQ(m.status(), ScanStatus::makeBusy("Deleting", m.trashFolderPath()));
    ASSERT_TRUE(waitFor([&] { return !m.isWorking(); }));
    EXPECT_EQ(notice(m), "Deleted 1.5 GB from the Trash.");
    // 2'000'000'000 - 1'500'000'000 leaves 500'000'000. The notice counts in decimal units, so the
    // same purge reads as 1.5 GB.
    EXPECT_EQ(m.categories().at(Category::trash), 500'000'000);

    engine.purgeTrashedOp.answer = DiskEngine::Purged{0, 0};
    m.deleteTrashedForGood([](const DeletionLogEntry&) { return true; }, false);
    ASSERT_TRUE(waitFor([&] { return !m.isWorking(); }));
    // Linux keeps no Trash closed: the notice names no such restriction.
    EXPECT_EQ(notice(m),
              "Nothing was deleted: those items are no longer in the Trash, or could not be deleted.");
    // Still 1 from the first deletion: a run that removes nothing does not count as a cleaning.
    EXPECT_EQ(m.cleanTick(), 1);
}

TEST_F(AppModelTrash, EmptyingTheTrashReportsTheSpaceFreed) {
    auto& m = make();
    m.setCategories({{Category::trash, 3'000'000'000}});
    // These are the free space readings before and after emptying.
    engine.capacities = {10'000'000'000, 12'000'000'000};
    engine.emptyTrashOp.answer = DiskEngine::Emptied{true, 2'000'000'000, {}};
    m.emptyTrash(true);
    EXPECT_EQ(m.status(), ScanStatus::makeBusy("Emptying the Trash", m.trashFolderPath()));
    ASSERT_TRUE(waitFor([&] { return !m.isWorking(); }));
    // The known Trash size is passed to the engine. When no Trash entry exists, no value is
    // passed, as the test of the unlogged emptying shows.
    EXPECT_EQ(std::get<0>(engine.emptyTrashOp.calls.at(0)), 3'000'000'000);
    EXPECT_EQ(notice(m), "Freed 2.0 GB on disk.");
    // Emptying sets the figure to 0 instead of subtracting: 3 GB were listed and only 2 GB were
    // reported as deleted.
    EXPECT_EQ(m.categories().at(Category::trash), 0);
    ASSERT_TRUE(m.cleanupSummary());
    EXPECT_EQ(m.cleanupSummary()->freed, 2'000'000'000);
    EXPECT_EQ(m.cleanupSummary()->freeBefore, 10'000'000'000);
    EXPECT_EQ(m.cleanupSummary()->freeAfter, engine.volume.availableBytes);
    EXPECT_EQ(m.cleanTick(), 1);
}

TEST_F(AppModelTrash, TheFreedFigureIsWhatEmptyingDeletedWhateverElseWritesOrFrees) {
    struct Case {
        const char* name;
        std::int64_t freeAfter;
        DiskEngine::Emptied emptied;
        const char* notice;
    };
    // Free space starts at 10'000'000'000 in these cases. In the first it grows by 12 MB, less
    // than the 63 MB deleted, and the notice keeps to 63. In the second it grows by 230 MB, more
    // than the 87 deleted, so a sentence on the growth is added. In the third it does not grow,
    // and the engine's remark is appended.
    const Case cases[] = {
        {"another program writes meanwhile", 10'012'000'000, {true, 63'000'000, {}}, "Freed 63 MB on disk."},
        {"another program frees meanwhile",
         10'230'000'000,
         {true, 87'000'000, {}},
         "Freed 87 MB on disk. Free space grew by 230 MB."},
        {"a Trash folder left alone",
         10'000'000'000,
         {true,
          5'000'000,
          {"The Trash “/media/stick/.Trash-1000” was left alone: it belongs to another user."}},
         "Freed 5 MB on disk. The Trash “/media/stick/.Trash-1000” was left alone: it belongs to another "
         "user."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& m = make();
        engine.capacities = {10'000'000'000, c.freeAfter};
        engine.emptyTrashOp.answer = c.emptied;
        m.emptyTrash(true);
        ASSERT_TRUE(waitFor([&] { return !m.isWorking(); }));
        EXPECT_EQ(notice(m), c.notice);
        ASSERT_TRUE(m.cleanupSummary());
        EXPECT_EQ(m.cleanupSummary()->freed, c.emptied.bytes);
        EXPECT_EQ(m.cleanupSummary()->freeBefore, 10'000'000'000);
    }
}

TEST_F(AppModelTrash, AnUnloggedEmptyingSaysSoAndNoGainShowsNoReport) {
    auto& m = make();
    // Free space falls by 1 GB while nothing was deleted, so there is no gain to show and no
    // summary is made. The notice says 0 KB, not a negative amount.
    engine.capacities = {10'000'000'000, 9'000'000'000};
    engine.emptyTrashOp.answer = DiskEngine::Emptied{false, 0, {}};
    m.emptyTrash(true);
    ASSERT_TRUE(waitFor([&] { return !m.isWorking(); }));
    EXPECT_EQ(std::get<0>(engine.emptyTrashOp.calls.at(0)), std::nullopt);
    EXPECT_EQ(notice(m), "Freed 0 KB on disk. History couldn't record it.");
    EXPECT_FALSE(m.cleanupSummary());
    EXPECT_EQ(m.categories().at(Category::trash), 0);
}

TEST_F(AppModelTrash, AFinderRefusalOffersTheAutomationSettings) {
    auto& m = make();
    m.setCategories({{Category::trash, 5}});
    // The error type decides the outcome: automationDenied brings the button that opens the
    // settings, while scriptFailed below only puts its message into the notice.
    engine.emptyTrashOp.error = std::make_exception_ptr(Wrenbase::TrashError::automationDenied());
    m.emptyTrash(false);
    ASSERT_TRUE(waitFor([&] { return !m.isWorking(); }));
    EXPECT_EQ(notice(m), "The Trash couldn't be emptied: Spacewren isn't allowed to control "
                         "the file manager. Turn it on in "
                         "Privacy & Security › Automation.");
    ASSERT_TRUE(m.noticeAction());
    EXPECT_EQ(m.noticeAction()->title, "Open Settings");
    m.noticeAction()->run();
    EXPECT_EQ(openedSettings, std::vector<QString>{"Automation"});
    // A failed emptying leaves the Trash figure at 5 and does not raise cleanTick.
    EXPECT_EQ(m.categories().at(Category::trash), 5);
    EXPECT_EQ(m.cleanTick(), 0);

    engine.emptyTrashOp.error =
        std::make_exception_ptr(Wrenbase::TrashError::scriptFailed("Finder got an error."));
    m.emptyTrash(false);
    ASSERT_TRUE(waitFor([&] { return !m.isWorking(); }));
    EXPECT_EQ(notice(m), "The Trash couldn't be emptied: Finder got an error.");
    // The button from the first refusal must be gone, or it would offer settings that have nothing
    // to do with this error.
    EXPECT_FALSE(m.noticeAction());
}

} // namespace
