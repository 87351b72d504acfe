/*
 * Runs the duplicate search and its cleanup through a real model and demo engine, from search to
 * Trash to History. A search fills the groups and preselects copies, trashing the selection moves
 * bytes into the engine's Trash, and the model then reports the result through its notice, history
 * and restorable set. One test puts a copy back, the other deletes the moved copies for good. Work
 * finishes asynchronously, so each step waits on a condition before the next reads its results.
 */
#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Services/ByteText.h"

#include "Support/App/RecordingNotificationCenter.h"
#include "Support/TempDir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Spacewren;
using Wrenbase::DeletionLogEntry;
using Wrenbase::LogMode;
using Wrenbase::LogStatus;

namespace {

// The demo as the application runs it: its engine behind a model of its own, waits shortened.
struct DemoModel {
    // The order of these members matters: they are built top to bottom and destroyed bottom to
    // top. The engine and settings take paths from the temporary home, and the model works with
    // both, so the home must come first and the model last.
    TestSupport::TempDir home;
    DemoEngine engine{home.path(), 0.05};
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    AppSettings settings{defaults, [] { return std::vector<std::string>{}; },
                         [](const std::vector<std::string>&) {}, home.path()};
    std::unique_ptr<AppModel> model;

    DemoModel() {
        AppModel::Hooks hooks;
        hooks.isDemo = true;
        hooks.home = home.path();
        hooks.applicationSupportDirectory = home / "support";
        hooks.notificationCenter = std::make_shared<TestSupport::RecordingNotificationCenter>();
        hooks.settleDelay = std::chrono::milliseconds(0);
        model = std::make_unique<AppModel>(engine, settings, nullptr, hooks);
    }
    // Keeps the event loop running while it polls, so queued results can arrive. It answers false
    // after 20 seconds, which is why callers wrap it in an assertion instead of going on with
    // half-finished state.
    template <typename Predicate> static bool waitFor(Predicate predicate) {
        return QTest::qWaitFor(predicate, 20'000);
    }
};

TEST(AppModelDemoDuplicates, TheChosenCopiesGoToTheTrashAndComeBackFromHistory) {
    DemoModel d;
    DuplicateSearch& search = d.model->duplicates();
    search.start(d.engine);
    ASSERT_TRUE(d.waitFor([&] { return !search.isSearching() && search.groups(); }));
    ASSERT_EQ(search.groups()->size(), 4u);
    // Every copy but the first of each group is chosen: 3 + 1 + 1 + 2.
    ASSERT_EQ(search.selection().size(), 6u);
    // Read before the move, because the cleanup empties the selection and the sum could not be
    // taken afterwards.
    const std::int64_t chosenBytes = search.selectedBytes();

    QFuture<void> moved = search.trashSelectedCopies(*d.model);
    ASSERT_TRUE(d.waitFor([&] { return moved.isFinished() && !d.model->isWorking(); }));

    // Nothing is searched again: the copies went, and every group was left with one file.
    EXPECT_FALSE(search.isSearching());
    ASSERT_TRUE(search.groups());
    EXPECT_TRUE(search.groups()->empty());
    EXPECT_TRUE(search.selection().empty());
    // The demo's Trash is not empty to begin with: 600 MB lie there already, and the moved copies
    // add to them.
    EXPECT_EQ(d.engine.trashBytes(), 600'000'000 + chosenBytes);

    // Each copy has its History entry, offered for put back.
    ASSERT_TRUE(d.waitFor([&] {
        return std::count_if(d.model->history().begin(), d.model->history().end(),
                             [](const auto& entry) { return entry.mode == LogMode::trash; }) == 6;
    }));
    const auto trashed =
        std::find_if(d.model->history().begin(), d.model->history().end(), [](const DeletionLogEntry& entry) {
            // Matched by its ending because the start of the path is the temporary home, which
            // differs from run to run.
            return entry.path.ends_with("/Downloads/Brand kit (1).zip");
        });
    ASSERT_NE(trashed, d.model->history().end());
    // A copy rather than the iterator, since putting the item back changes the history the
    // iterator points into.
    const DeletionLogEntry copy = *trashed;
    EXPECT_EQ(copy.status, LogStatus::trashed);
    EXPECT_EQ(copy.bytes, 1'400'000'000);
    ASSERT_TRUE(d.waitFor([&] { return d.model->restorable().contains(copy); }));

    QFuture<void> restored = d.model->putBack(copy);
    ASSERT_TRUE(d.waitFor([&] { return restored.isFinished(); }));
    ASSERT_TRUE(d.model->lastNotice());
    EXPECT_EQ(d.model->lastNotice()->toStdString(), "Put back Brand kit (1).zip.");
    ASSERT_TRUE(d.waitFor(
        [&] { return !d.model->history().empty() && d.model->history().front().mode == LogMode::putBack; }));
    EXPECT_EQ(d.model->history().front().path, copy.path);
    // Putting back replaces the trash entry instead of adding beside it: the old entry leaves the
    // history as well as the restorable set.
    EXPECT_FALSE(std::count(d.model->history().begin(), d.model->history().end(), copy));
    EXPECT_FALSE(d.model->restorable().contains(copy));
}

// "Delete now" after a demo cleanup deletes for good what that cleanup moved, as the live Trash would.
TEST(AppModelDemoDuplicates, DeleteNowDeletesWhatTheCleanupMovedToTheTrash) {
    DemoModel d;
    d.settings.setTrashKeepDays(7);
    DuplicateSearch& search = d.model->duplicates();
    search.start(d.engine);
    ASSERT_TRUE(d.waitFor([&] { return !search.isSearching() && search.groups(); }));
    const std::int64_t chosenBytes = search.selectedBytes();
    QFuture<void> moved = search.trashSelectedCopies(*d.model);
    ASSERT_TRUE(d.waitFor([&] { return moved.isFinished() && !d.model->isWorking(); }));
    ASSERT_TRUE(d.model->noticeAction());
    EXPECT_EQ(d.model->noticeAction()->title.toStdString(), "Delete now");

    // Copied out of the notice first, so the callable survives when running it replaces the notice
    // and its action.
    const auto run = d.model->noticeAction()->run;
    run();
    ASSERT_TRUE(d.waitFor([&] { return !d.model->isWorking(); }));
    ASSERT_TRUE(d.model->lastNotice());
    EXPECT_EQ(d.model->lastNotice()->toStdString(),
              "Deleted " + formatBytes(chosenBytes).toStdString() + " from the Trash.");
    // Back to the 600 MB that were there before the cleanup: only what this cleanup moved is
    // deleted, and freed bytes grow by exactly that amount.
    EXPECT_EQ(d.engine.trashBytes(), 600'000'000);
    EXPECT_EQ(d.engine.freedBytes(), chosenBytes);
    ASSERT_TRUE(d.waitFor([&] {
        return std::count_if(d.model->history().begin(), d.model->history().end(), [](const auto& entry) {
                   return entry.mode == LogMode::purge && entry.status == LogStatus::deleted;
               }) == 6;
    }));
    // Nothing is offered for put back any more: it is gone for good.
    for (const DeletionLogEntry& entry : d.model->history()) {
        // Fails only for an entry that is both restorable and still marked as trash, and names its
        // path.
        EXPECT_FALSE(d.model->restorable().contains(entry) && entry.mode == LogMode::trash) << entry.path;
    }
}

} // namespace
