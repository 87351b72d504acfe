/*
 * Drives the model's background checks by hand: the periodic check, the check after a wake and the
 * alerts they post. Tests set the fake engine's volume and the fixture's clock, trigger a check,
 * then count notifications, engine reads and started scans. A check reads the volume first and
 * evaluates low space and fill rate from it, and the periodic one may go on to Autopilot or the
 * Trash purge. The last test covers the clock comparison that detects a sleep.
 */
#include "ModelFixture.h"

#include "Spacewren/Desktop/WakeSource.h"
#include "Spacewren/Services/FirstFrame.h"

#include <QTimer>

using namespace Spacewren;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

// A wake source the test fires by hand.
class ManualWakeSource : public WakeSource {
  public:
    using WakeSource::WakeSource;
    void fire() { emit woke(); }
};

class AppModelMonitors : public TestSupport::ModelFixture {
  protected:
    int wakeSourcesMade = 0;
    // Owned by the parent the model passes in, not by the fixture, so it must not be fired once
    // that model is gone.
    ManualWakeSource* wake = nullptr;

    // Extends the fixture's hooks with a factory that counts its calls and remembers the newest
    // source. The count runs on across models within one test.
    AppModel::Hooks hooks() {
        auto hooks = ModelFixture::hooks();
        hooks.makeWakeSource = [this](QObject* parent) {
            ++wakeSourcesMade;
            wake = new ManualWakeSource(parent);
            return wake;
        };
        return hooks;
    }

    AppModel& makeWithWake() {
        model = std::make_unique<AppModel>(engine, *settings, nullptr, hooks());
        settle();
        return *model;
    }

    std::size_t posted(const std::string& identifier) const {
        return static_cast<std::size_t>(
            std::count_if(center->delivered.begin(), center->delivered.end(),
                          [&](const auto& n) { return n.identifier == identifier; }));
    }

    // Needs a model already made. It goes through the wake check, which evaluates the alerts
    // without starting cleanup work.
    void readFree(std::int64_t free) {
        engine.volume = {500'000'000'000, free};
        model->wakeCheck();
    }
};

TEST_F(AppModelMonitors, StartingTwiceLeavesOneMonitorAndOneWakeWatch) {
    auto& m = makeWithWake();
    m.startMonitors();
    m.startMonitors();
    EXPECT_EQ(wakeSourcesMade, 1);
    EXPECT_TRUE(m.hasMonitor());
    EXPECT_TRUE(m.hasWakeMonitor());
    // Counts the timers themselves, because hasMonitor would be just as true if the second start
    // had added another one.
    const auto timers = m.findChildren<QTimer*>();
    const auto periodic = std::count_if(timers.begin(), timers.end(), [](QTimer* t) {
        return t->isActive() && t->intervalAsDuration() == AppModel::monitorPeriod;
    });
    EXPECT_EQ(periodic, 1);
    const int reads = engine.volumeUsageCalls;
    settle();
    EXPECT_EQ(engine.volumeUsageCalls, reads) << "no check before the first period";
}

// The wake source connects to the system bus, which waits on the bus: a window being shown comes first. The
// periodic check starts at once all the same.
TEST_F(AppModelMonitors, TheWakeWatchWaitsForTheFirstFrameOfAWindowBeingShown) {
    auto& m = makeWithWake();
    // While a frame is held, the start of the wake watch is put off. Reporting the frame as drawn
    // runs it before the call returns, so the count can be checked right after.
    FirstFrame::hold();
    m.startMonitors();
    EXPECT_TRUE(m.hasMonitor());
    EXPECT_EQ(wakeSourcesMade, 0);
    EXPECT_FALSE(m.hasWakeMonitor());
    FirstFrame::drawn();
    EXPECT_EQ(wakeSourcesMade, 1);
    EXPECT_TRUE(m.hasWakeMonitor());
    engine.volume = {500'000'000'000, 9'000'000'000};
    wake->fire();
    EXPECT_EQ(m.volume().availableBytes, 9'000'000'000);

    // A model gone before the frame leaves nothing to start.
    model.reset();
    model = std::make_unique<AppModel>(engine, *settings, nullptr, hooks());
    FirstFrame::hold();
    model->startMonitors();
    model.reset();
    FirstFrame::drawn();
    // Still the one source from the first half: the second model was destroyed while its start was
    // waiting, so the released frame made nothing for it.
    EXPECT_EQ(wakeSourcesMade, 1);
}

TEST_F(AppModelMonitors, AWakeWhileIdleReadsAndEvaluatesButStartsNothing) {
    auto& m = makeWithWake();
    settings->setLowSpaceGB(10);
    settings->setAutopilotEnabled(true);
    m.startMonitors();
    engine.volume = {500'000'000'000, 9'000'000'000};
    engine.capacity = 9'000'000'000;
    wake->fire();
    EXPECT_EQ(m.volume().availableBytes, 9'000'000'000);
    EXPECT_EQ(posted("low-space"), 1u);
    // Autopilot is on and space is low, but a wake only reads and alerts. Scans and purges are
    // left to the periodic check.
    EXPECT_TRUE(engine.scanSinks.empty());
    EXPECT_TRUE(engine.purgeTrashedOp.calls.empty());
}

TEST_F(AppModelMonitors, ABusyPeriodDoesNothing) {
    auto& m = makeWithWake();
    settings->setLowSpaceGB(10);
    settings->setAutopilotEnabled(true);
    engine.volume = {500'000'000'000, 1'000'000'000};
    engine.capacity = 1'000'000'000;
    // While work is under way both checks return before they even read the volume, so no alert is
    // posted and none is used up: the first idle check below still posts it.
    m.setIsWorking(true);
    const int reads = engine.volumeUsageCalls;
    m.monitorCheck();
    m.wakeCheck();
    EXPECT_EQ(engine.volumeUsageCalls, reads);
    EXPECT_TRUE(center->delivered.empty());
    EXPECT_TRUE(engine.scanSinks.empty());
    m.setIsWorking(false);
    m.monitorCheck();
    EXPECT_EQ(posted("low-space"), 1u);
    EXPECT_EQ(engine.scanSinks.size(), 1u) << "a due Autopilot run starts with a scan";
    // The scan is never answered here, so the run stays pending.
    EXPECT_TRUE(m.pendingAutopilot());
}

TEST_F(AppModelMonitors, APeriodWithoutAutopilotDueLetsThePurgeRun) {
    auto& m = makeWithWake();
    settings->setTrashKeepDays(7);
    engine.purgeTrashedOp.answer = DiskEngine::Purged{};
    m.monitorCheck();
    EXPECT_EQ(engine.purgeTrashedOp.calls.size(), 1u);
    EXPECT_TRUE(engine.scanSinks.empty());
}

TEST_F(AppModelMonitors, LowSpaceIsPostedOnceAndRearmsAboveTheMargin) {
    make();
    settings->setLowSpaceGB(10);
    // With a limit of 10 GB, the first 9 GB reading posts and 9.5 GB stays silent. Rising to 11 GB
    // passes the limit but not the margin, so the next 9 GB is silent too. Only 12.5 GB rearms the
    // alert, and 9.9 GB then posts the second one.
    const std::pair<std::int64_t, std::size_t> steps[] = {
        {9'000'000'000, 1}, {9'500'000'000, 1},  {11'000'000'000, 1},
        {9'000'000'000, 1}, {12'500'000'000, 1}, {9'900'000'000, 2},
    };
    for (auto [free, count] : steps) {
        readFree(free);
        EXPECT_EQ(posted("low-space"), count) << free;
    }
}

TEST_F(AppModelMonitors, FillRateIsPostedOnceWithinItsSpacingAndSamplesAreKeptWhenOff) {
    make();
    settings->setLowSpaceGB(0);
    // Zero turns the alert off, but readings are still sampled: 3 GB lost in 30 minutes already
    // gives 6 GB an hour.
    settings->setFillRateAlertGB(0);
    readFree(100'000'000'000);
    clock += minutes(30);
    readFree(97'000'000'000);
    EXPECT_EQ(model->fillRate().bytesPerHour(), std::optional<std::int64_t>(6'000'000'000));
    EXPECT_EQ(posted("fill-rate"), 0u);

    settings->setFillRateAlertGB(5);
    // 3 GB over 1,801 seconds is still just under 6 GB an hour, above the limit of 5, so samples
    // taken while the alert was off count at once.
    clock += seconds(1);
    readFree(97'000'000'000);
    EXPECT_EQ(posted("fill-rate"), 1u);
    clock += minutes(10);
    readFree(94'000'000'000);
    EXPECT_EQ(posted("fill-rate"), 1u) << "not again within 10,800 s";
}

TEST_F(AppModelMonitors, AVolumeWithoutCapacityIsNotEvaluated) {
    make();
    settings->setLowSpaceGB(10);
    // Zero bytes free would be below the limit, but without a capacity the reading is no
    // measurement: it neither alerts nor becomes a fill rate sample.
    engine.volume = {0, 0};
    model->wakeCheck();
    EXPECT_TRUE(center->delivered.empty());
    EXPECT_TRUE(model->fillRate().bytesPerHour() == std::nullopt);
}

TEST(TimeJumpWakeSource, ASleepShowsAsAJumpOfTheBootClock) {
    // The boot clock runs on during sleep and the monotonic one stands still. They start 600
    // seconds apart, as after earlier sleeps, and that standing gap must not count as a wake.
    std::chrono::nanoseconds boot{1'000'000'000'000}, monotonic{400'000'000'000};
    TimeJumpWakeSource source(
        nullptr, [&] { return boot; }, [&] { return monotonic; }, false);
    int woke = 0;
    QObject::connect(&source, &WakeSource::woke, [&] { ++woke; });
    boot += seconds(15);
    monotonic += seconds(15);
    source.check();
    EXPECT_EQ(woke, 0);
    // The boot clock gains 2,400 seconds and the monotonic one 10, so the gap grows by 2,390
    // seconds since the last check. The step after it grows the gap by one second only.
    boot += minutes(40);
    monotonic += seconds(10);
    source.check();
    EXPECT_EQ(woke, 1);
    boot += seconds(16);
    monotonic += seconds(15);
    source.check();
    EXPECT_EQ(woke, 1) << "a second of noise is no sleep";
}

} // namespace
