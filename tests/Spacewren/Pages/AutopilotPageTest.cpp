/*
 * Checks the Autopilot page at two levels. The static text functions are tried as plain tables
 * with no page, then a real page is built over the fixture's model and settings and driven by
 * clicks and setter calls. Clicks must reach the settings or start a scan on the fixture's engine,
 * and changes in the model or settings must come back as new texts, enabled states and glyph
 * frames. A run is played by hand: the test feeds the engine's scan sink and waits for the model
 * to finish.
 */
#include "Spacewren/Model/ModelFixture.h"
#include "Spacewren/Pages/PageTesting.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/ChipButton.h"
#include "Spacewren/Design/ChipPicker.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/SwitchToggle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/AutopilotPage.h"

#include <QAbstractButton>
#include <QLabel>

using namespace Spacewren;
using std::chrono::hours;
using std::chrono::minutes;

namespace {

TEST(AutopilotPageTexts, LastRunNoteAndChipLabels) {
    // A fixed time, passed in as an argument, keeps texts such as "2 hours ago" independent of the
    // real clock.
    const Wrenbase::Date now(std::chrono::seconds(1'700'000'000));
    struct NoteCase {
        std::optional<Wrenbase::Date> lastRun;
        std::int64_t lastFreed;
        QString text;
    };
    // A missing date wins over the freed figure: 5'000 bytes without a run still reads as not run
    // yet. With a date, zero and negative figures both read as nothing freed, and 1 byte is the
    // smallest that gets a size.
    const NoteCase notes[] = {
        {std::nullopt, 0, "Hasn't run yet."},
        {std::nullopt, 5'000, "Hasn't run yet."},
        {now - hours(2), 0, "Last run 2 hours ago: nothing was freed."},
        {now - hours(2), -1, "Last run 2 hours ago: nothing was freed."},
        {now - minutes(5), 1, "Last run 5 minutes ago: " + formatBytes(1) + " freed on disk."},
        {now - hours(30), 1'840'000'000,
         "Last run yesterday: " + formatBytes(1'840'000'000) + " freed on disk."},
    };
    for (const NoteCase& c : notes) {
        EXPECT_EQ(AutopilotPage::lastRunText(c.lastRun, c.lastFreed, now), c.text);
    }

    struct ChipCase {
        QString (*label)(double);
        double value;
        const char* text;
    };
    // 1.6 shows as "2 GB", so the label rounds instead of cutting off. 24 hours has its own word
    // in both the schedule and the idle labels, while 720 stays in hours, and a schedule of 0
    // means off.
    const ChipCase chips[] = {
        {&AutopilotPage::lowSpaceLabel, 10, "10 GB"},    {&AutopilotPage::lowSpaceLabel, 50, "50 GB"},
        {&AutopilotPage::lowSpaceLabel, 1.6, "2 GB"},    {&AutopilotPage::scheduleLabel, 0, "Off"},
        {&AutopilotPage::scheduleLabel, 1, "Every 1 h"}, {&AutopilotPage::scheduleLabel, 6, "Every 6 h"},
        {&AutopilotPage::scheduleLabel, 24, "Daily"},    {&AutopilotPage::scheduleLabel, 720, "Every 720 h"},
        {&AutopilotPage::idleLabel, 1, "1 h"},           {&AutopilotPage::idleLabel, 3, "3 h"},
        {&AutopilotPage::idleLabel, 24, "A day"},
    };
    for (const ChipCase& c : chips) {
        EXPECT_EQ(c.label(c.value), QString::fromUtf8(c.text)) << c.value;
    }
}

class AutopilotPageTest : public TestSupport::ModelFixture {
  protected:
    // Destroyed before the members inherited from the fixture, such as the model and settings it
    // was built on.
    std::unique_ptr<AutopilotPage> page;

    // Tests store their settings before this call, so the page is built from them, and touch the
    // model only after it, as make() runs here first.
    AutopilotPage& show() {
        make();
        page = std::make_unique<AutopilotPage>(*model, *settings);
        TestSupport::showPage(*page);
        settle();
        return *page;
    }

    QString headline() const { return page->scaffold()->bigText()->text(); }
    QString note() const { return page->bar()->note()->text(); }

    static ChipButton* chip(ChipPicker* picker, const QString& text) {
        for (ChipButton* chip : picker->chips()) {
            if (chip->text() == text) {
                return chip;
            }
        }
        // ADD_FAILURE records the miss and still lets the function return a value; a fatal ASSERT
        // works only in a void function.
        ADD_FAILURE() << "no chip " << text.toStdString();
        return nullptr;
    }
};

TEST_F(AutopilotPageTest, OffDimsTheRulesUntilTheSwitchTurnsItOn) {
    settings->setAutopilotEnabled(false);
    auto& p = show();
    EXPECT_EQ(headline(), "Off");
    EXPECT_EQ(note(), "Hasn't run yet.");
    EXPECT_FALSE(p.scaffold()->detailLabel()->isVisible());
    EXPECT_EQ(p.switchCard()->stroke(), Theme::cardStroke());
    // Only the rules and the run button go dead. The switch has to stay live, as it is the way
    // back on.
    EXPECT_FALSE(p.rules()->isEnabled());
    EXPECT_DOUBLE_EQ(p.rulesOpacity(), 0.45);
    EXPECT_FALSE(p.runNowButton()->isEnabled());
    EXPECT_TRUE(p.enabledSwitch()->isEnabled());
    EXPECT_TRUE(p.neverTouched()->isEnabled());
    // The bar spans the page, and still lets it narrow.
    EXPECT_EQ(p.scaffold()->barStrip()->width(), p.width());
    // settle() lets the new layout take effect before the strip's width is read.
    p.resize(700, 740);
    settle();
    EXPECT_EQ(p.scaffold()->barStrip()->width(), 700);
    // A click on a dimmed chip does nothing.
    QTest::mouseClick(chip(p.lowSpacePicker(), "50 GB"), Qt::LeftButton);
    // 20 is the value in force before the click; a click that got through would have stored 50.
    EXPECT_EQ(settings->autopilotLowSpaceGB(), 20);

    // The page is not rebuilt from here on, so each change below has to reach the widgets already
    // shown.
    QTest::mouseClick(p.enabledSwitch(), Qt::LeftButton);
    EXPECT_TRUE(settings->autopilotEnabled());
    EXPECT_EQ(headline(), "On");
    EXPECT_TRUE(p.enabledSwitch()->isOn());
    EXPECT_EQ(p.switchCard()->stroke(), withOpacity(hexColor(0xE9C941), 0.5));
    EXPECT_TRUE(p.rules()->isEnabled());
    EXPECT_DOUBLE_EQ(p.rulesOpacity(), 1.0);
    EXPECT_TRUE(p.runNowButton()->isEnabled());
    // The engine gets one sink for each scan started, so an empty list means no scan was asked
    // for.
    EXPECT_TRUE(engine.scanSinks.empty()) << "turning it on starts no run";

    // Each control writes its own setting, and the chips follow.
    QTest::mouseClick(chip(p.lowSpacePicker(), "50 GB"), Qt::LeftButton);
    QTest::mouseClick(chip(p.schedulePicker(), "Daily"), Qt::LeftButton);
    QTest::mouseClick(chip(p.idlePicker(), "A day"), Qt::LeftButton);
    QTest::mouseClick(p.developerSwitch(), Qt::LeftButton);
    // Chip texts come back as numbers: "50 GB" stores 50, while "Daily" and "A day" both store 24,
    // each under its own setting.
    EXPECT_EQ(settings->autopilotLowSpaceGB(), 50);
    EXPECT_EQ(settings->autopilotEveryHours(), 24);
    EXPECT_EQ(settings->autopilotIdleHours(), 24);
    EXPECT_FALSE(settings->autopilotDeveloper());
    EXPECT_TRUE(chip(p.schedulePicker(), "Daily")->isOn());
    EXPECT_FALSE(chip(p.schedulePicker(), "Every 6 h")->isOn());
    EXPECT_FALSE(p.developerSwitch()->isOn());
    // Stored at once under its key.
    EXPECT_EQ(defaults.real("autopilotEveryHours"), 24.0);
    // The picture is only for looking at; no check depends on it.
    p.grab().save("autopilot-page-test.png");
}

TEST_F(AutopilotPageTest, RunNowFollowsTheModelAndTheNoteFollowsTheRun) {
    settings->setAutopilotEnabled(true);
    // The page measures age against the fixture's clock, so two hours before it gives exactly "2
    // hours ago".
    settings->setAutopilotLastRun(clock - hours(2));
    settings->setAutopilotLastFreed(5'000);
    // The last run's figure and the running total differ on purpose: the note must show 5'000 and
    // the detail label 9'000.
    settings->setAutopilotTotalFreed(9'000);
    auto& p = show();
    EXPECT_EQ(note(), "Last run 2 hours ago: " + formatBytes(5'000) + " freed on disk.");
    EXPECT_EQ(p.scaffold()->detailLabel()->text(), formatBytes(9'000) + " freed on disk so far");
    EXPECT_FALSE(p.bar()->dots()->isVisible());

    // Work started elsewhere disables the button and shows the dots.
    for (auto set : {&AppModel::setIsWorking, &AppModel::setIsScanning}) {
        (model.get()->*set)(true);
        // Read straight after the setter, without settle(), so the button has to follow within the
        // call. Each flag is cleared before the next is set, which tests each one alone.
        EXPECT_FALSE(p.runNowButton()->isEnabled());
        EXPECT_TRUE(p.bar()->dots()->isVisible());
        (model.get()->*set)(false);
        EXPECT_TRUE(p.runNowButton()->isEnabled());
    }

    QTest::mouseClick(p.runNowButton(), Qt::LeftButton);
    // Fatal, because the lines below index the first sink.
    ASSERT_EQ(engine.scanSinks.size(), 1u);
    EXPECT_FALSE(p.runNowButton()->isEnabled());
    // The scan ends without candidates: the run finds nothing idle.
    engine.scanSinks[0].send({Wrenbase::ScanEvent::Finished{Wrenbase::ScanSnapshot{}}});
    engine.scanSinks[0].finish();
    // The run ends some turns after the sink finishes. The stored time was two hours old, so its
    // being equal to the clock proves that this run wrote it; the flag must also have dropped.
    ASSERT_TRUE(
        waitFor([&] { return settings->autopilotLastRun() == clock && !model->isAutopilotRunning(); }));
    settle();
    EXPECT_EQ(notice(*model), "Autopilot found nothing idle to clean.");
    // The model keeps no freed figure for a run that removed nothing, so the note says so.
    EXPECT_EQ(note(), "Last run now: nothing was freed.");
    // A run that freed nothing leaves the total at 9'000.
    EXPECT_EQ(p.scaffold()->detailLabel()->text(), formatBytes(9'000) + " freed on disk so far");
    EXPECT_TRUE(p.runNowButton()->isEnabled());
    EXPECT_FALSE(p.scaffold()->glyph()->frame().scanning);
}

TEST_F(AutopilotPageTest, TheGlyphScansDuringARunAndBurstsOnTheCleanTick) {
    settings->setAutopilotEnabled(true);
    auto& p = show();
    // The flag is set directly on the model, so the glyph is tested without any scan.
    model->setIsAutopilotRunning(true);
    EXPECT_TRUE(p.scaffold()->glyph()->frame().scanning);
    model->setIsAutopilotRunning(false);
    EXPECT_FALSE(p.scaffold()->glyph()->frame().scanning);
    // The burst count is compared with its value just before the tick, so earlier bursts do not
    // matter.
    const int before = p.scaffold()->glyph()->burst();
    model->setCleanTick(model->cleanTick() + 1);
    EXPECT_EQ(p.scaffold()->glyph()->burst(), before + 1);
}

} // namespace
