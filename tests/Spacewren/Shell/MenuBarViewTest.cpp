/*
 * Checks the tray panel's view at two levels: static functions that pick texts and categories run
 * against tables of cases, and a live view is driven over a model with a scripted engine. The
 * fixture tests prepare the engine, build the view, run a scan where they need figures, then click
 * or change a setting. Results are read from the view's texts, the model, the engine's recorded
 * calls and a count of window openings. Time is a clock the tests move by hand, so ages in
 * captions are exact. The last two tests take a row's and a button's rules on their own, without a
 * model.
 */
#include "Spacewren/Shell/MenuBarView.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/ModelFixture.h"
#include "Spacewren/Shell/ActionRow.h"
#include "Spacewren/Shell/EmptyTrashDialog.h"
#include "Spacewren/Shell/MiniAccent.h"

#include "Support/App/ScreenReader.h"
#include "Support/Units.h"
#include "Wrenbase/Scan/ByteFormat.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Spacewren;
using Wrenbase::Category;
using Wrenbase::CleanupKind;
using Wrenbase::ScanEvent;

namespace {

// Expected sizes go through the formatter and locale named here rather than fixed strings, so the
// tests check which figure is shown, not how it is spelled.
QString formatted(std::int64_t bytes) {
    return QString::fromStdString(Wrenbase::ByteFormat::format(bytes, Wrenbase::Locale::current()));
}

TEST(MenuBarChip, ScanningThenNoDataThenLowSpaceThenHealthy) {
    struct Case {
        bool scanning;
        Wrenbase::VolumeUsage volume;
        const char* text;
    };
    // The volume is given as total, then free. A running scan wins over any volume, and a total of
    // 0 means no data. The limit of 10 is in units of 10^9 bytes and strict: 9,999,999,999 free is
    // low, 10,000,000,000 is not. Free space of 0 on a volume with a known total counts as
    // healthy.
    for (const Case& c :
         {Case{true, {500 * GB, 9'999'999'999}, "Scanning"}, Case{true, {0, 0}, "Scanning"},
          Case{false, {0, 0}, "No data"}, Case{false, {500 * GB, 9'999'999'999}, "Low space"},
          Case{false, {500 * GB, 10'000'000'000}, "Healthy"}, Case{false, {500 * GB, 0}, "Healthy"}}) {
        EXPECT_EQ(MenuBarView::statusChip(c.scanning, c.volume, 10).text, c.text) << c.text;
    }
}

TEST(MenuBarLegend, FourLargestWithoutSystemDataInDeclaredOrderOnTies) {
    using C = Category;
    struct Case {
        std::map<C, std::int64_t> sizes;
        std::vector<C> shown;
    };
    // Sizes sort downwards and a category without a size counts as zero. In the second case system
    // data is the largest at 900 but is left out, giving trash 9, caches 7, music 5, apps 1. In
    // the last, documents leads with 1 byte and the first three declared categories fill the free
    // places.
    const Case cases[] = {
        {{}, {C::apps, C::developer, C::photos, C::movies}},
        {{{C::systemData, 900}, {C::music, 5}, {C::trash, 9}, {C::caches, 7}, {C::apps, 1}},
         {C::trash, C::caches, C::music, C::apps}},
        {{{C::apps, 3}, {C::developer, 3}, {C::photos, 3}, {C::movies, 3}, {C::documents, 3}, {C::music, 3}},
         {C::apps, C::developer, C::photos, C::movies}},
        {{{C::documents, 1}}, {C::documents, C::apps, C::developer, C::photos}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuBarView::legendCategories(c.sizes), c.shown);
    }
}

TEST(MenuBarAutopilot, CaptionByStateAndLastRun) {
    // The current time is passed in, so a fixed instant makes the ages independent of the real
    // clock.
    const Wrenbase::Date now{std::chrono::seconds(1'700'000'000)};
    // The switch is looked at first: a run at this very moment still reads as off.
    EXPECT_EQ(MenuBarView::autopilotCaption(false, now, now), "Off");
    EXPECT_EQ(MenuBarView::autopilotCaption(true, std::nullopt, now), "On, hasn't run yet");
    EXPECT_EQ(MenuBarView::autopilotCaption(true, now - std::chrono::hours(2), now), "On · ran 2 hours ago");
}

// Holds the view and the steps shared by the window tests. Since the view belongs to the derived
// class, it is destroyed before the inherited model it refers to.
class MenuBar : public TestSupport::ModelFixture {
  protected:
    // Goes up by one each time the view asks for the main window; tests compare it to prove that a
    // control did or did not open it.
    int opened = 0;
    std::unique_ptr<MenuBarView> view;

    MenuBar() { engine.removeScript = TestSupport::ScriptedEngine::removingAll(); }

    // Engine values the view should start from, such as the volume or the distribution, have to be
    // set before this call.
    MenuBarView& build() {
        make();
        view = std::make_unique<MenuBarView>(*model, [this] { ++opened; });
        MotionPreference{.enabled = false}.apply(view.get());
        // The attribute must be set before show(): the widget then gets its layout and counts as
        // shown, which the clicks need, without appearing on the screen.
        view->setAttribute(Qt::WA_DontShowOnScreen, true);
        view->show();
        settle();
        return *view;
    }

    // The Clean test builds the same items with 0 bytes to compare ids, so it relies on the id not
    // depending on the size.
    Wrenbase::CleanupCandidate item(const std::string& relative, std::int64_t bytes, CleanupKind kind,
                                    bool preselected) const {
        auto c = candidate(relative, bytes, kind);
        c.preselected = preselected;
        return c;
    }

    // A finished scan with caches and logs (some ticked), temporary files, large files and the Trash.
    void scan() {
        // The scan has to start first, because that is what adds the sink; the last sink belongs
        // to the newest scan.
        model->startScan();
        auto& sink = engine.scanSinks.back();
        Wrenbase::ScanSnapshot snapshot;
        snapshot.volume = {500 * GB, 120 * GB};
        snapshot.categories = {{Category::apps, 40 * GB}, {Category::trash, 3 * GB}};
        // The ticks and kinds are mixed so that a wrong sum shows: the ticked caches and logs give
        // 2 + 1 = 3 GB, while counting the unticked cache would give 7 and counting the temporary
        // files 8.
        snapshot.candidates = {item("Library/Caches/a", 2 * GB, CleanupKind::appCaches, true),
                               item("Library/Logs/b", 1 * GB, CleanupKind::logs, true),
                               item("Library/Caches/c", 4 * GB, CleanupKind::appCaches, false),
                               item("tmp/d", 5 * GB, CleanupKind::tempFiles, true),
                               item("Movies/e.mov", 8 * GB, CleanupKind::largeFiles, false)};
        sink.send({ScanEvent::Finished{snapshot}});
        sink.finish();
        // A failure here leaves only scan(), not the test that called it.
        ASSERT_TRUE(waitFor([&] { return !model->isScanning(); }));
        settle();
    }

    QString line(AppSection section) const { return view->row(section)->secondLineText(); }
};

TEST_F(MenuBar, BeforeTheFirstScanEverythingReadsAsUnknown) {
    engine.volume = {0, 0};
    build();
    // A dash stands for a size not known yet, as distinct from a known size of zero.
    for (AppSection section : {AppSection::junk, AppSection::trash, AppSection::largeFiles,
                               AppSection::developer, AppSection::installers}) {
        EXPECT_EQ(line(section), "—") << toRaw(section);
    }
    EXPECT_EQ(line(AppSection::autopilot), "Off");
    EXPECT_FALSE(view->cleanButton()->isEnabled());
    EXPECT_FALSE(view->trashButton()->isEnabled());
    EXPECT_EQ(view->chipText(), "No data");
    // With no sizes at all every category ties, so the first four in declared order appear.
    const std::vector<std::pair<QString, QString>> legend = {
        {"Apps", "—"}, {"Developer", "—"}, {"Photos", "—"}, {"Movies", "—"}};
    EXPECT_EQ(view->legendCells(), legend);
    EXPECT_EQ(view->footerText(), "Not scanned yet");
    EXPECT_FALSE(view->footerShowsDots());
}

TEST_F(MenuBar, AReaderHearsEveryFigureThePanelPaintsAndTheSwitchsState) {
    TestSupport::ScreenReader reader;
    build();
    scan();
    // Without this check the next one would also pass on a panel that paints no figures.
    EXPECT_FALSE(TestSupport::ScreenReader::paintedFigures(view.get()).isEmpty());
    EXPECT_EQ(TestSupport::ScreenReader::unheardFigures(view.get()).join(QLatin1Char('\n')).toStdString(),
              "");
    EXPECT_EQ(TestSupport::ScreenReader::untoldStates(view.get()).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(MenuBar, RowsShowWhatTheirActionsWouldRemoveAndTheActionsCallTheModel) {
    build();
    scan();
    EXPECT_EQ(line(AppSection::junk), formatted(3 * GB)); // the ticked caches and logs only
    EXPECT_EQ(line(AppSection::trash), formatted(3 * GB));
    EXPECT_EQ(line(AppSection::largeFiles), formatted(8 * GB));
    // After a finished scan, a section with no finds shows zero instead of the dash.
    EXPECT_EQ(line(AppSection::developer), formatted(0));
    EXPECT_EQ(view->freeText(), formatted(120 * GB) + " free of " + formatted(500 * GB));
    EXPECT_EQ(view->chipText(), "Healthy");
    EXPECT_EQ(view->footerText(), "Scanned now");
    EXPECT_EQ(view->legendCells().front(), std::pair(QStringLiteral("Apps"), formatted(40 * GB)));

    // "Clean" removes the ticked caches and logs at the moment of the click, without a report.
    ASSERT_TRUE(view->cleanButton()->isEnabled());
    QTest::mouseClick(view->cleanButton(), Qt::LeftButton);
    // Waiting for the call first keeps the wait for the model from passing before the work has
    // begun.
    ASSERT_TRUE(waitFor([&] { return !engine.removeOp.calls.empty(); }));
    ASSERT_TRUE(waitFor([&] { return !model->isWorking(); }));
    // Ids are gathered over all calls, so it does not matter whether the items go in one call or
    // several, but their order does.
    std::vector<std::string> removed;
    for (const auto& call : engine.removeOp.calls) {
        for (const auto& c : std::get<0>(call)) {
            removed.push_back(c.id);
        }
    }
    EXPECT_EQ(removed, (std::vector<std::string>{item("Library/Caches/a", 0, CleanupKind::appCaches, true).id,
                                                 item("Library/Logs/b", 0, CleanupKind::logs, true).id}));
    EXPECT_FALSE(model->cleanupSummary());
    settle();
    // The unticked 4 GB cache is still there, yet the row falls to zero and the button goes off,
    // because both follow the ticked items.
    EXPECT_EQ(line(AppSection::junk), formatted(0));
    EXPECT_FALSE(view->cleanButton()->isEnabled());
    EXPECT_EQ(opened, 0); // the trailing control does not open the window

    // "Empty…" asks first; only the confirming button empties, again without a report.
    QTest::mouseClick(view->trashButton(), Qt::LeftButton);
    EXPECT_TRUE(view->showTrashConfirm());
    ASSERT_TRUE(view->trashDialog().box());
    EXPECT_TRUE(engine.emptyTrashOp.calls.empty());
    // The answer must be in place before the confirming button is clicked.
    engine.emptyTrashOp.answer = DiskEngine::Emptied{true, 1'000'000, {}};
    // The button is found by its text. If none matched, nothing would be clicked and the call
    // count below would fail.
    for (QAbstractButton* button : view->trashDialog().box()->buttons()) {
        if (button->text() == "Empty Trash") {
            button->click();
        }
    }
    settle();
    EXPECT_FALSE(view->showTrashConfirm());
    ASSERT_TRUE(waitFor([&] { return !model->isWorking(); }));
    EXPECT_EQ(engine.emptyTrashOp.calls.size(), 1u);
    EXPECT_FALSE(model->cleanupSummary());
    EXPECT_FALSE(model->confirmEmptyTrash());
    EXPECT_EQ(opened, 0);

    // Rescan starts a scan.
    const auto scans = engine.scanSinks.size();
    QTest::mouseClick(view->rescanButton(), Qt::LeftButton);
    // Read without waiting, so the click itself must start the scan.
    EXPECT_EQ(engine.scanSinks.size(), scans + 1);
    EXPECT_FALSE(view->rescanButton()->isEnabled());
    EXPECT_EQ(view->chipText(), "Scanning");
}

TEST_F(MenuBar, CancellingTheTrashQuestionEmptiesNothing) {
    build();
    scan();
    QTest::mouseClick(view->trashButton(), Qt::LeftButton);
    ASSERT_TRUE(view->trashDialog().box());
    view->trashDialog().box()->reject();
    // Gives a late request time to arrive before the test claims there was none.
    settle();
    EXPECT_FALSE(view->showTrashConfirm());
    EXPECT_TRUE(engine.emptyTrashOp.calls.empty());
}

TEST_F(MenuBar, RowsAndMenuItemsOpenTheWindowOnTheirSection) {
    build();
    struct Case {
        std::function<void()> act;
        AppSection section;
    };
    auto menuItem = [this](const char* title) {
        for (QAction* action : view->moreMenu()->actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        // Marks the test as failed but lets it go on, so the checks after the action also report.
        ADD_FAILURE() << "no menu item " << title;
    };
    auto click = [this](AppSection section) {
        ActionRow* row = view->row(section);
        // Clicks near the leading edge at mid height, away from the trailing control, which has an
        // action of its own.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, row->height() / 2));
    };
    // Starts on a section that no case expects, so the first case has to change it.
    model->select(AppSection::folders);
    // The cases share one model and must run in this order: the last two expect History only
    // because the fourth left it there.
    const Case cases[] = {
        {[&] { click(AppSection::largeFiles); }, AppSection::largeFiles},
        {[&] { click(AppSection::autopilot); }, AppSection::autopilot},
        {[&] { menuItem("Settings…"); }, AppSection::settings},
        {[&] { menuItem("History"); }, AppSection::history},
        // Without a section: the window opens where it is.
        {[&] { menuItem("Open Spacewren"); }, AppSection::history},
        {[&] { QTest::mouseClick(view->openButton(), Qt::LeftButton); }, AppSection::history},
    };
    int expected = 0;
    for (const Case& c : cases) {
        c.act();
        // Each action must open the window exactly once.
        EXPECT_EQ(++expected, opened);
        EXPECT_EQ(model->section(), c.section) << toRaw(c.section);
    }
    QStringList titles;
    for (QAction* action : view->moreMenu()->actions()) {
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(titles, (QStringList{"Open Spacewren", "Settings…", "History", "-", "Quit Spacewren"}));
}

TEST_F(MenuBar, TheAutopilotSwitchWritesTheSettingAndTheCaptionKeepsTime) {
    build();
    QAbstractButton* toggle = view->autopilotSwitch();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(settings->autopilotEnabled());
    EXPECT_TRUE(defaults.boolean("autopilotEnabled").value_or(false));
    EXPECT_EQ(line(AppSection::autopilot), "On, hasn't run yet");
    EXPECT_EQ(opened, 0);

    // A new last run updates the caption at once, whereas time passing shows only after tick(): 60
    // seconds read as 1 minute, then 120 as 2.
    settings->setAutopilotLastRun(clock - std::chrono::seconds(60));
    EXPECT_EQ(line(AppSection::autopilot), "On · ran 1 minute ago");
    clock += std::chrono::seconds(60);
    view->tick();
    EXPECT_EQ(line(AppSection::autopilot), "On · ran 2 minutes ago");

    // Changed from outside the panel, the setting must also move the switch.
    settings->setAutopilotEnabled(false);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(line(AppSection::autopilot), "Off");
}

TEST_F(MenuBar, FooterShowsBusyThenNoticeThenScanDate) {
    build();
    scan();
    model->setLastNotice(QStringLiteral("Freed 3 GB."));
    EXPECT_EQ(view->footerText(), "Freed 3 GB.");
    // The busy text covers the notice without dropping it, so the notice returns once the status
    // is idle.
    model->setStatus(ScanStatus::makeBusy(QStringLiteral("Clearing caches"), QStringLiteral("/x")));
    EXPECT_EQ(view->footerText(), "Clearing caches");
    EXPECT_TRUE(view->footerShowsDots());
    model->setStatus(ScanStatus::idle());
    EXPECT_EQ(view->footerText(), "Freed 3 GB.");
    model->setLastNotice(std::nullopt);
    clock += std::chrono::minutes(5);
    view->tick();
    EXPECT_EQ(view->footerText(), "Scanned 5 minutes ago");
}

TEST_F(MenuBar, TheChipWarnsBelowTheLowSpaceSetting) {
    // Just under 10 GB free lies between the two limits used below, so only the setting decides
    // the chip, and it must follow without a rebuild or a scan.
    engine.volume = {500 * GB, 9'999'999'999};
    build();
    settings->setLowSpaceGB(10);
    EXPECT_EQ(view->chipText(), "Low space");
    settings->setLowSpaceGB(2);
    EXPECT_EQ(view->chipText(), "Healthy");
}

TEST_F(MenuBar, WithoutDirectToolsTheTrashButtonOpensTheTrash) {
    // With this distribution the button is enabled even before a scan, and it asks no question.
    // The failing result is set to check that the user is told.
    engine.distributionValue = Wrenbase::Distribution::appStore;
    engine.openTrashResult = false;
    build();
    EXPECT_EQ(view->trashButton()->text(), "Open");
    EXPECT_TRUE(view->trashButton()->isEnabled());
    QTest::mouseClick(view->trashButton(), Qt::LeftButton);
    EXPECT_EQ(engine.openTrashCalls, 1);
    EXPECT_EQ(notice(*model), "The file manager couldn't open the Trash.");
    EXPECT_FALSE(view->showTrashConfirm());
}

TEST(ActionRowLine, CaptionThenDotsThenSize) {
    using L = ActionRow::SecondLine;
    // A caption wins even when the dots are asked for as well.
    EXPECT_EQ(ActionRow::secondLineFor(true, true), L::caption);
    EXPECT_EQ(ActionRow::secondLineFor(false, true), L::dots);
    EXPECT_EQ(ActionRow::secondLineFor(false, false), L::size);
    EXPECT_EQ(ActionRow::sizeText(std::nullopt), "—");
    EXPECT_EQ(ActionRow::sizeText(0), formatted(0));
}

TEST(MiniAccent, ColoursByState) {
    const QColor accent = hexColor(0xF0883E);
    MiniAccent tinted(QStringLiteral("Clean"), 0xF0883E, false);
    EXPECT_EQ(tinted.labelColor(), accent);
    // The tint is compared with a tolerance, since a colour stores its opacity in whole steps.
    EXPECT_NEAR(tinted.capsuleColor().alphaF(), 0.14, 0.01);
    tinted.setHovering(true);
    EXPECT_NEAR(tinted.capsuleColor().alphaF(), 0.24, 0.01);
    EXPECT_EQ(tinted.glowColor().alpha(), 0);
    tinted.setEnabled(false);
    // Hovering was switched on above and the test never switches it off, yet the disabled look
    // wins.
    EXPECT_EQ(tinted.capsuleColor(), QColor::fromRgbF(1, 1, 1, 0.04f));
    EXPECT_NEAR(tinted.labelColor().alphaF(), 0.6, 0.01);

    // 0xFFE5484D loses its top byte and becomes 0xE5484D.
    MiniAccent filled(QStringLiteral("Go"), 0xFFE5484D, true); // only the low 24 bits count
    EXPECT_EQ(filled.hex(), 0xE5484Du);
    EXPECT_EQ(filled.labelColor(), hexColor(0x0B0C0D));
    EXPECT_EQ(filled.capsuleColor(), hexColor(0xE5484D));
    EXPECT_NEAR(filled.glowColor().alphaF(), 0.5, 0.01);
    filled.setEnabled(false);
    EXPECT_EQ(filled.glowColor().alpha(), 0);
    EXPECT_EQ(filled.capsuleColor(), QColor::fromRgbF(1, 1, 1, 0.04f));
}

} // namespace
