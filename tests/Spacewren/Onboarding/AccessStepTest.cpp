/*
 * Tests the onboarding page that asks for full disk access. The step asks a replaceable probe
 * whether access is held: when it is, the step offers "Continue" and removes an earlier decline
 * record, and when it is not, it polls until the probe says yes. The fixture answers the probe
 * from its access flag, so a test grants or withdraws access by changing that flag. Counters
 * record leaving the step and opening the settings.
 */
#include "Spacewren/Onboarding/AccessStep.h"
#include "Spacewren/Onboarding/FullDiskAccess.h"
#include "Spacewren/Onboarding/OnboardingFooter.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/SettingsTable.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

using namespace Spacewren;

namespace {

class AccessStepTest : public ::testing::Test {
  protected:
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    AppSettings settings{defaults, [] { return std::vector<std::string>{}; }, nullptr, "/nonexistent"};
    bool access = false;
    int probes = 0;
    int done = 0;
    int opened = 0;
    std::unique_ptr<AccessStep> step;

    AccessStepTest() {
        // The probe is shared by the whole process and captures this fixture, so the destructor
        // has to take it away again.
        setFullDiskAccessProbe([this] {
            ++probes;
            return access;
        });
    }
    ~AccessStepTest() override {
        // The step goes first, because a step that still polls could call the probe while it is
        // being replaced.
        step.reset();
        setFullDiskAccessProbe({});
    }

    AccessStep& make() {
        step = std::make_unique<AccessStep>(settings, nullptr, 1, 0, [this] { ++done; });
        // Counts the request instead of opening the real settings.
        step->setOpenSettings([this] { ++opened; });
        return *step;
    }
    QStringList buttons() const {
        QStringList titles;
        // Keeps the footer's order, so comparisons against this list check the order of the
        // buttons too.
        for (auto* button : step->footer()->primaryButtons()) {
            titles << button->text();
        }
        return titles;
    }
    double tileOpacity() const {
        // The cast is unchecked: the tile must carry an opacity effect.
        return static_cast<QGraphicsOpacityEffect*>(step->iconTile()->graphicsEffect())->opacity();
    }
    static double referenceNow() {
        using namespace std::chrono;
        // Shifts the clock's seconds to the zero point of the stored decline record, so that the
        // two can be compared directly.
        return duration<double>(system_clock::now().time_since_epoch()).count() - 978307200.0;
    }
};

TEST_F(AccessStepTest, HeldAccessShowsAtOnceRemovesTheDeclineRecordAndDoesNotPoll) {
    access = true;
    // A record from an earlier refusal; building the step with access held must be enough to
    // remove it.
    defaults.set(Settings::fullDiskAccessDeclinedAt.key, 12345.0);
    make();
    EXPECT_TRUE(step->granted());
    EXPECT_FALSE(step->isPolling());
    EXPECT_EQ(step->statusLabel()->text(), "Access is on.");
    EXPECT_EQ(buttons(), QStringList{"Continue"});
    // The tile says what is true here and stays readable.
    EXPECT_DOUBLE_EQ(tileOpacity(), 1);
    EXPECT_EQ(step->titleLabel()->text(), "Nothing to turn on.");
    EXPECT_FALSE(defaults.object(Settings::fullDiskAccessDeclinedAt.key));
    step->footer()->defaultButton()->click();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(defaults.object(Settings::fullDiskAccessDeclinedAt.key)) << "Continue stores nothing";
}

TEST_F(AccessStepTest, MissingAccessWaitsThenNoticesTheGrantByPolling) {
    defaults.set(Settings::fullDiskAccessDeclinedAt.key, 12345.0);
    make();
    EXPECT_FALSE(step->granted());
    EXPECT_TRUE(step->isPolling());
    EXPECT_EQ(step->statusLabel()->text(), "Not turned on yet.");
    // "Continue without" comes first, yet the default button is "Open Settings", so the default is
    // not simply the first one.
    EXPECT_EQ(buttons(), (QStringList{"Continue without", "Open Settings"}));
    EXPECT_EQ(step->footer()->defaultButton()->text(), "Open Settings");
    EXPECT_DOUBLE_EQ(tileOpacity(), 1);

    step->footer()->defaultButton()->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(step->openedSettings());
    EXPECT_EQ(step->statusLabel()->text(), "Waiting for the switch in Settings…");
    EXPECT_TRUE(defaults.object(Settings::fullDiskAccessDeclinedAt.key))
        << "the record goes only when access is seen";

    // Only the flag changes, with no call into the step, so the grant can be noticed by polling
    // alone.
    access = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return step->granted(); }, 20'000));
    EXPECT_FALSE(step->isPolling());
    EXPECT_EQ(buttons(), QStringList{"Continue"});
    EXPECT_FALSE(defaults.object(Settings::fullDiskAccessDeclinedAt.key));
    // Seeing the grant does not leave the page; the user still has to press "Continue".
    EXPECT_EQ(done, 0);
}

TEST_F(AccessStepTest, WithdrawnAccessBringsBackTheWaitAndThePolling) {
    access = true;
    make();
    ASSERT_TRUE(step->granted());
    access = false;
    // Coming back to the application probes at once.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(step->granted());
    // Losing the grant shows at once, but polling may resume a little later, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return step->isPolling(); }, 20'000));
    EXPECT_EQ(step->statusLabel()->text(), "Not turned on yet.");
    // Seen again: the record written meanwhile is removed once more.
    defaults.set(Settings::fullDiskAccessDeclinedAt.key, 1.0);
    access = true;
    // Probes directly, so the result can be checked on the next line without waiting.
    step->recheckAccess();
    EXPECT_TRUE(step->granted());
    EXPECT_FALSE(defaults.object(Settings::fullDiskAccessDeclinedAt.key));
}

TEST_F(AccessStepTest, ContinueWithoutRecordsTheDeclineNowAndLeaves) {
    defaults.set(Settings::fullDiskAccessDeclinedAt.key, 12345.0);
    make();
    // The click is bracketed by two readings of the clock. The stored time must fall between them,
    // with a second of slack on both sides, which also rules out the old 12345.
    const double before = referenceNow();
    // The first button is "Continue without".
    step->footer()->primaryButtons().front()->click();
    const double after = referenceNow();
    EXPECT_EQ(done, 1);
    auto stored = defaults.real(Settings::fullDiskAccessDeclinedAt.key);
    ASSERT_TRUE(stored);
    EXPECT_GE(*stored, before - 1);
    EXPECT_LE(*stored, after + 1);
    // A new settings object over the same defaults sees it too.
    EXPECT_EQ(AppSettings(
                  defaults, [] { return std::vector<std::string>{}; }, nullptr, "/nonexistent")
                  .defaults()
                  .real(Settings::fullDiskAccessDeclinedAt.key),
              stored);
}

} // namespace
