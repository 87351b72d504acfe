/*
 * These tests check when an autopilot run is due, which candidates it takes, and what it leaves
 * behind in the settings, status and notice. The fixture switches autopilot on with fixed limits,
 * and each test then builds the model with make() and adjusts the shared settings, engine and
 * clock. Time is read from the fixture's clock, so ages are exact and boundaries can be hit to the
 * second. Selection and runs finish asynchronously, so helpers wait for them before anything is
 * compared.
 */
#include "ModelFixture.h"

#include <filesystem>
#include <fstream>
#include <limits>

using namespace Spacewren;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using Wrenbase::CleanupKind;
using Wrenbase::RebuildCost;

namespace {

class AppModelAutopilot : public TestSupport::ModelFixture {
  protected:
    AppModelAutopilot() {
        engine.removeScript = TestSupport::ScriptedEngine::removingAll();
        settings->setAutopilotEnabled(true);
        // The tests' free space figures lie on either side of this limit: 9'000'000'000 bytes
        // counts as low, 50'000'000'000 does not.
        settings->setAutopilotLowSpaceGB(10);
        // Ages in the tests are chosen around these three hours: two hours is too fresh, four or
        // five is idle.
        settings->setAutopilotIdleHours(3);
    }

    // The defaults describe an item a run may take, so a test spoils one property at a time. A
    // missing change date leaves the idle check to the files on disk.
    Wrenbase::CleanupCandidate preselected(const std::string& relative, CleanupKind kind,
                                           std::optional<Wrenbase::Date> changed,
                                           RebuildCost cost = RebuildCost::automatic) const {
        auto item = candidate(relative, 1'000'000, kind, cost);
        item.preselected = true;
        item.newestChange = changed;
        return item;
    }

    // Waits for the future before taking its result, so a selection that never finishes is
    // reported as a failed expectation first.
    CandidateList select() {
        auto future = model->autopilotCandidates();
        EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
        return future.result();
    }

    // The run may still be going when runAutopilot() returns, so settings and notices are only
    // worth reading after this helper.
    void runToEnd() {
        model->runAutopilot();
        EXPECT_TRUE(waitFor([&] { return !model->isAutopilotRunning(); }));
        settle();
    }
};

TEST_F(AppModelAutopilot, DueTable) {
    make();
    struct Case {
        const char* name;
        bool enabled;
        std::int64_t free;
        double everyHours;
        std::optional<seconds> lastRunAgo;
        bool due;
    };
    // Low space and the schedule are separate paths. With low space a run is due if none was
    // recorded or the last is more than an hour old, and the schedule can't shorten that hour: at
    // 0.1 h, which is 6 minutes, a run 30 minutes ago still blocks. Otherwise a schedule above 0
    // decides. Both limits are strict, so an age exactly equal to the limit is not yet due.
    const Case table[] = {
        {"off, space low", false, 1'000'000'000, 6, std::nullopt, false},
        {"low space, never ran", true, 9'000'000'000, 0, std::nullopt, true},
        {"low space, ran 30 min ago, schedule due", true, 9'000'000'000, 0.1, minutes(30), false},
        {"low space, ran 61 min ago", true, 9'000'000'000, 0, minutes(61), true},
        {"low space, ran exactly an hour ago", true, 9'000'000'000, 0, hours(1), false},
        {"schedule 6 h, 6 h + 1 s ago", true, 50'000'000'000, 6, hours(6) + seconds(1), true},
        {"schedule 6 h, exactly 6 h ago", true, 50'000'000'000, 6, hours(6), false},
        {"no schedule", true, 50'000'000'000, 0, hours(1000), false},
        {"schedule, never ran", true, 50'000'000'000, 6, std::nullopt, true},
        {"reading 0 uses the schedule", true, 0, 6, hours(7), true},
        {"reading 0, no schedule", true, 0, 0, std::nullopt, false},
    };
    for (const Case& c : table) {
        settings->setAutopilotEnabled(c.enabled);
        settings->setAutopilotEveryHours(c.everyHours);
        settings->setAutopilotLastRun(c.lastRunAgo ? std::optional<Wrenbase::Date>(clock - *c.lastRunAgo)
                                                   : std::nullopt);
        // A reading of 0 doesn't count as low space, so a failed reading can't start a run by
        // itself.
        engine.capacity = c.free;
        EXPECT_EQ(model->autopilotIsDue(), c.due) << c.name;
    }
    // Never run and 1 GB free would be due at once, so only the working flag can turn the answer
    // to false.
    settings->setAutopilotLastRun(std::nullopt);
    engine.capacity = 1'000'000'000;
    model->setIsWorking(true);
    EXPECT_FALSE(model->autopilotIsDue()) << "while working";
    model->setIsWorking(false);
}

// With no candidates set, starting autopilot asks for a scan and keeps the run pending until that
// scan ends. Switched off, it must do neither.
TEST_F(AppModelAutopilot, OffStartsNothing) {
    auto& m = make();
    settings->setAutopilotEnabled(false);
    m.startAutopilot();
    EXPECT_TRUE(engine.scanSinks.empty());
    EXPECT_FALSE(m.pendingAutopilot());
    settings->setAutopilotEnabled(true);
    m.startAutopilot();
    EXPECT_EQ(engine.scanSinks.size(), 1u);
    EXPECT_TRUE(m.pendingAutopilot());
}

// Each rejected item fails for one reason: fresh changed two hours ago, unticked is old enough but
// not preselected, worktree doesn't rebuild by itself, and installer is of a kind autopilot leaves
// alone. The result keeps the candidates' order.
TEST_F(AppModelAutopilot, SelectionTakesOnlyIdlePreselectedJunkThatRebuildsItself) {
    auto& m = make();
    const auto old = clock - hours(5);
    auto fresh = preselected("Library/Caches/fresh", CleanupKind::appCaches, clock - hours(2));
    auto cache = preselected("Library/Caches/old", CleanupKind::appCaches, old);
    auto unticked = preselected("Library/Caches/unticked", CleanupKind::appCaches, clock - hours(1000));
    unticked.preselected = false;
    auto log = preselected("Library/Logs/old", CleanupKind::logs, old);
    auto worktree = preselected("Developer/wt", CleanupKind::developerJunk, old, RebuildCost::recreatable);
    auto derived = preselected("Developer/DerivedData", CleanupKind::developerJunk, old);
    auto installer = preselected("Downloads/a.dmg", CleanupKind::installers, old);
    m.setCandidates({fresh, cache, unticked, log, worktree, derived, installer});

    settings->setAutopilotDeveloper(false);
    EXPECT_EQ(select(), (CandidateList{cache, log}));
    // The setting lets in derived only. The worktree is developer junk too, but its recreatable
    // cost still keeps it out.
    settings->setAutopilotDeveloper(true);
    EXPECT_EQ(select(), (CandidateList{cache, log, derived}));
}

// File times come from the real clock, so the test moves the fixture's clock to real time before
// it compares ages.
TEST_F(AppModelAutopilot, WithoutAChangeDateTheTreeOnDiskDecides) {
    auto& m = make();
    std::filesystem::create_directories(home / "Library/Caches/tree");
    std::ofstream(home / "Library/Caches/tree/file") << "x";
    auto item = preselected("Library/Caches/tree", CleanupKind::appCaches, std::nullopt);
    m.setCandidates({item});
    clock = std::chrono::system_clock::now(); // the file was just written: not idle
    EXPECT_TRUE(select().empty());
    // Four hours after the write is past the three-hour limit, so the same untouched tree now
    // counts as idle.
    clock = std::chrono::system_clock::now() + hours(4);
    EXPECT_EQ(select(), CandidateList{item});
}

// Both stored figures start above zero to tell a reset from an untouched value: the last figure
// must drop from 5'000 to 0 while the total stays at 9'000.
TEST_F(AppModelAutopilot, AnEmptyRunRecordsItsTimeAndZeroFreed) {
    auto& m = make();
    settings->setAutopilotLastFreed(5'000);
    settings->setAutopilotTotalFreed(9'000);
    std::vector<bool> working;
    // Recording each change shows that the flag goes up once and down once, which a look at the
    // final state would miss.
    QObject::connect(&m, &AppModel::isWorkingChanged, [&] { working.push_back(m.isWorking()); });
    runToEnd();
    EXPECT_EQ(working, (std::vector<bool>{true, false}));
    EXPECT_EQ(notice(m), "Autopilot found nothing idle to clean.");
    // An empty run has to count as a run. Without its time, autopilotIsDue() would go on treating
    // autopilot as never run.
    EXPECT_EQ(settings->autopilotLastRun(), std::optional<Wrenbase::Date>(clock));
    EXPECT_EQ(settings->autopilotLastFreed(), 0);
    EXPECT_EQ(settings->autopilotTotalFreed(), 9'000);
    EXPECT_TRUE(m.status().isIdle());
    EXPECT_TRUE(engine.removeOp.calls.empty());
}

// Full cleaning is set on purpose: the run must not follow it, so the engine is asked for delete_
// and permanentDeletion() stays false.
TEST_F(AppModelAutopilot, ARunRemovesInSafeModeAddsToTheTotalAndShowsNoReport) {
    auto& m = make();
    settings->setCleaningMode(CleaningMode::full);
    settings->setAutopilotTotalFreed(1'000);
    // Two successive capacity readings, 1'000'000 bytes apart, which is also the candidate's size.
    // The total then goes from 1'000 to 1'001'000.
    engine.capacities = {1'000'000'000, 1'001'000'000};
    auto cache = preselected("Library/Caches/old", CleanupKind::appCaches, clock - hours(5));
    m.setCandidates({cache});
    std::vector<QString> titles;
    // The busy title is gone once the run ends, so titles are gathered as the status changes.
    QObject::connect(&m, &AppModel::statusChanged, [&] {
        if (m.status().busy) {
            titles.push_back(m.status().busy->title);
        }
    });
    runToEnd();
    ASSERT_EQ(engine.removeOp.calls.size(), 1u);
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), Wrenbase::RemovalMode::delete_);
    EXPECT_FALSE(m.permanentDeletion());
    EXPECT_FALSE(m.cleanupSummary());
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "Autopilot");
    EXPECT_EQ(settings->autopilotLastFreed(), 1'000'000);
    EXPECT_EQ(settings->autopilotTotalFreed(), 1'001'000);
    EXPECT_EQ(settings->autopilotLastRun(), std::optional<Wrenbase::Date>(clock));
    EXPECT_TRUE(m.status().isIdle());
}

// The candidate has been idle for five hours and would be removed, so only the unreadable keep
// list can stop it. A refused run still records its time and zero freed, and leaves the total
// alone.
TEST_F(AppModelAutopilot, ARunRefusedByAnUnreadableKeepListEndsIdle) {
    auto& m = make();
    settings->setAutopilotLastFreed(5'000);
    settings->setAutopilotTotalFreed(9'000);
    m.setCandidates({preselected("Library/Caches/old", CleanupKind::appCaches, clock - hours(5))});
    settings->setKeepListUnreadable(true);
    runToEnd();
    EXPECT_TRUE(engine.removeOp.calls.empty());
    EXPECT_NE(notice(m).find("can't read your list of protected items"), std::string::npos);
    EXPECT_TRUE(m.status().isIdle());
    // A working flag left set would keep autopilotIsDue() false from then on.
    EXPECT_FALSE(m.isWorking());
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(settings->autopilotLastRun(), std::optional<Wrenbase::Date>(clock));
    EXPECT_EQ(settings->autopilotLastFreed(), 0);
    EXPECT_EQ(settings->autopilotTotalFreed(), 9'000);
}

// A pending run waits for its scan to end, not to succeed. After a failure it goes ahead with no
// candidates and ends as an empty run, so it can't stay pending.
TEST_F(AppModelAutopilot, AFailedScanHandsOverToThePendingRun) {
    auto& m = make();
    m.startAutopilot();
    ASSERT_EQ(engine.scanSinks.size(), 1u);
    engine.scanSinks[0].fail(std::make_exception_ptr(std::runtime_error("disk gone")));
    // This run starts by itself instead of through runToEnd(), so its recorded time serves as the
    // sign that it took place.
    EXPECT_TRUE(waitFor([&] { return settings->autopilotLastRun().has_value(); }));
    EXPECT_FALSE(m.pendingAutopilot());
    EXPECT_EQ(notice(m), "Autopilot found nothing idle to clean.");
}

} // namespace

// Stored figures at the ends of their ranges: the age of the last run and the running total never wrap.
TEST_F(AppModelAutopilot, StoredFiguresAtTheEndsOfTheirRangesDoNotWrap) {
    make();
    struct Case {
        const char* name;
        Wrenbase::Date lastRun;
        double everyHours;
        bool due;
    };
    // The distance from the clock's earliest time to now doesn't fit its signed count, and a
    // wrapped result would look negative and so not due. A last run in the far future has a
    // negative age and isn't due. 1e300 hours fits no integer duration, so it must not be narrowed
    // to one before the comparison.
    const Case table[] = {
        {"last run at the clock's start", Wrenbase::Date::min(), 6, true},
        {"last run at the clock's end", Wrenbase::Date::max(), 6, false},
        {"a schedule beyond any integer", Wrenbase::Date::min(), 1e300, false},
    };
    // Well above the low-space limit, so the schedule alone decides.
    engine.capacity = 50'000'000'000;
    for (const Case& c : table) {
        settings->setAutopilotEveryHours(c.everyHours);
        settings->setAutopilotLastRun(c.lastRun);
        EXPECT_EQ(model->autopilotIsDue(), c.due) << c.name;
    }
}

// The total starts 10 below the maximum, so adding 1'000'000 would pass it by 999'990. It has to
// stop at the maximum, while the last run's own figure is still stored in full.
TEST_F(AppModelAutopilot, TheTotalFreedStopsAtItsLargestValue) {
    auto& m = make();
    settings->setCleaningMode(CleaningMode::full);
    settings->setAutopilotTotalFreed(std::numeric_limits<std::int64_t>::max() - 10);
    engine.capacities = {1'000'000'000, 1'001'000'000};
    m.setCandidates({preselected("Library/Caches/old", CleanupKind::appCaches, clock - hours(5))});
    runToEnd();
    EXPECT_EQ(settings->autopilotLastFreed(), 1'000'000);
    EXPECT_EQ(settings->autopilotTotalFreed(), std::numeric_limits<std::int64_t>::max());
}
