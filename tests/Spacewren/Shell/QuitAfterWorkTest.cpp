// A quit while the model's work runs waits for the work, which is never cut off in the middle of an item.
#include "Spacewren/Shell/QuitAfterWork.h"

#include "Spacewren/Model/ModelFixture.h"

using namespace Spacewren;
using Wrenbase::CleanupKind;

namespace {

// The quits the application sees, as its event filter sees them.
class WatchedQuits : public QuitAfterWork {
  public:
    using QuitAfterWork::QuitAfterWork;

    // Passes a Quit event straight to the filter and returns its verdict: true means the quit is
    // held back. The event is never posted to the application, so a quit that is let through does
    // not end the test run.
    bool quitAsked() {
        QEvent quit(QEvent::Quit);
        return eventFilter(QCoreApplication::instance(), &quit);
    }
};

class QuitAfterWorkTest : public TestSupport::ModelFixture {
  protected:
    // Counts the calls of the first callback given to the watcher, one for each quit held back, so
    // two held quits make 2.
    int hidden = 0;
    int quits = 0;

    // The callbacks only count, so a test can go on after the quit. They capture the fixture,
    // which must outlive the returned object.
    std::unique_ptr<WatchedQuits> watch(AppModel& model) {
        return std::make_unique<WatchedQuits>(
            model, [this] { ++hidden; }, [this] { ++quits; });
    }

    CandidateList items(int count, CleanupKind kind = CleanupKind::appCaches) const {
        CandidateList list;
        for (int index = 0; index < count; ++index) {
            list.push_back(candidate("item" + std::to_string(index), 1000, kind));
        }
        return list;
    }
};

TEST_F(QuitAfterWorkTest, WithNothingRunningTheQuitGoesThrough) {
    AppModel& model = make();
    auto quitting = watch(model);
    EXPECT_FALSE(quitting->quitAsked()) << "not held back";
    EXPECT_EQ(hidden, 0);
    EXPECT_FALSE(quitting->isWaiting());
}

TEST_F(QuitAfterWorkTest, ARemovalEndsAfterTheItemsInHandThenTheApplicationQuits) {
    AppModel& model = make();
    auto quitting = watch(model);
    // Two chunks: the first is in the engine's hands when the quit comes.
    model.removeCandidates(items(9), QString(), CleaningMode::safe, true, false);
    // With no call pending the quit would not have an item in hand to wait for, and the checks
    // below would prove nothing.
    ASSERT_EQ(engine.removeOp.pendingCount(), 1u);

    EXPECT_TRUE(quitting->quitAsked()) << "held back";
    EXPECT_TRUE(quitting->quitAsked()) << "a second quit (another SIGTERM) is held back too";
    EXPECT_EQ(hidden, 2);
    EXPECT_TRUE(quitting->isWaiting());
    EXPECT_FALSE(model.isBusy()) << "the removal was told to stop";
    // Lets a quit that comes too early show itself before the count is read as 0.
    settle();
    EXPECT_EQ(quits, 0);

    // Answers with just the items the engine was given, not all nine. Had the model gone on to the
    // second chunk, calls would hold 2 entries instead of 1.
    const auto chunk = std::get<0>(engine.removeOp.calls[0]);
    engine.removeOp.finish(Wrenbase::RemovalResult{chunk, {}, {}, 0, std::nullopt});
    ASSERT_TRUE(waitFor([&] { return quits == 1; }));
    EXPECT_EQ(engine.removeOp.calls.size(), 1u) << "the items not yet begun are left alone";
    EXPECT_FALSE(model.isWorking());
    EXPECT_FALSE(quitting->quitAsked()) << "the last quit goes through";
}

TEST_F(QuitAfterWorkTest, EmptyingTheTrashIsWaitedFor) {
    AppModel& model = make();
    auto quitting = watch(model);
    model.emptyTrash(false);
    ASSERT_EQ(engine.emptyTrashOp.pendingCount(), 1u);
    EXPECT_TRUE(quitting->quitAsked());
    settle();
    EXPECT_EQ(quits, 0);
    engine.emptyTrashOp.finish(DiskEngine::Emptied{true, 2'000, {}});
    ASSERT_TRUE(waitFor([&] { return quits == 1; }));
}

TEST_F(QuitAfterWorkTest, AQuestionNobodySeesAnyMoreIsAnsweredNo) {
    AppModel& model = make();
    auto quitting = watch(model);
    // Deleting for good asks first.
    model.removeCandidates(items(2, CleanupKind::installers), QString(), CleaningMode::full, false, false);
    // No engine call is pending here: the open question alone holds the quit back, so the quit
    // follows without any finish().
    ASSERT_TRUE(model.permanentDeletion().has_value());

    EXPECT_TRUE(quitting->quitAsked());
    ASSERT_TRUE(waitFor([&] { return quits == 1; }));
    EXPECT_TRUE(engine.removeOp.calls.empty()) << "nothing was deleted";
    EXPECT_FALSE(model.permanentDeletion().has_value());
}

TEST_F(QuitAfterWorkTest, TheWindowAskedForAgainKeepsTheApplication) {
    AppModel& model = make();
    auto quitting = watch(model);
    model.removeCandidates(items(1), QString(), CleaningMode::safe, true, false);
    ASSERT_TRUE(quitting->quitAsked());
    quitting->cancel();
    EXPECT_FALSE(quitting->isWaiting());

    // The only item is already in the engine's hands, so the removal completes although the quit
    // came in between.
    engine.removeOp.finish(
        Wrenbase::RemovalResult{std::get<0>(engine.removeOp.calls[0]), {}, {}, 0, std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !model.isWorking(); }));
    // Runs after the work has ended, since that is when a quit still waiting would go off.
    settle();
    EXPECT_EQ(quits, 0);
    // The quit that was called off left nothing: the removal ended, and its report does not say it stopped.
    EXPECT_EQ(notice(model), "Moved 1 KB to the Trash. Spacewren deletes it for good after 7 days.");
}

} // namespace
