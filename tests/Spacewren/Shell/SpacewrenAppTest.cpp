/*
 * Starts the application over replaced services and checks what start-up asks for and in which
 * order, where it stores settings, and which page or onboarding step it ends on. Service functions
 * append to one event list, so a whole launch can be compared as a sequence of strings. Live and
 * demo launches use separate settings files under a temporary home, which shows whether one
 * touches the other's. Later tests take the demo through scans, cleanups and the tray, waiting for
 * each state before the next step. The table tests check the onboarding decision and the low-space
 * label without an application.
 */
#include "Spacewren/Shell/SpacewrenApp.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Services/DuplicateSearch.h"
#include "Spacewren/Shell/MenuBarExtra.h"
#include "Spacewren/Shell/MenuBarView.h"

#include "Spacewren/Demo/DemoTesting.h"
#include "Spacewren/Services/SettingsTable.h"
#include "Support/App/FakeEngine.h"
#include "Support/App/RecordingNotificationCenter.h"
#include "Support/TempDir.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>

using namespace Spacewren;
using TestSupport::TempDir;
using TestSupport::waitUntil;

namespace {

using Events = std::vector<std::string>;

// 1 January 2001 plus `seconds`, as a date.
Wrenbase::Date sinceReferenceDate(double seconds) {
    // Settings keep dates as seconds since 2001, while the clock counts from 1970; 978'307'200
    // seconds lie between the two. The fixture's 800'000'000 thus becomes 1'778'307'200. The cast
    // cuts a fraction finer than the clock's tick.
    return Wrenbase::Date(std::chrono::duration_cast<Wrenbase::Date::duration>(
        std::chrono::duration<double>(978'307'200 + seconds)));
}

// A file that cannot be opened gives an empty string, the same as an empty file. A test that
// relies on the content has to rule that out itself.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fake engine that notes when the model first reads it.
class RecordingEngine : public TestSupport::FakeEngine {
  public:
    explicit RecordingEngine(Events& events) : events_(events) {
        // The history read has its answer ready in advance: no entries.
        historyOp.answer = std::vector<Wrenbase::DeletionLogEntry>{};
    }
    Wrenbase::VolumeUsage volumeUsage() override {
        events_.push_back("volume");
        return FakeEngine::volumeUsage();
    }

  private:
    // Refers to the fixture's list, which has to outlive the engine. It does, as each application
    // is local to a test body and goes first.
    Events& events_;
};

// Start-up over a temporary home and application folder, every outside fact recorded in `events`.
class SpacewrenAppTest : public ::testing::Test {
  protected:
    // Both folders come before the file paths below, which are built from home when the members
    // are initialized in the order of their declaration.
    TempDir home;
    TempDir support;
    Events events;
    bool access = false;
    // A fixed clock, so that no result depends on the day the tests run.
    Wrenbase::Date now = sinceReferenceDate(800'000'000);
    std::filesystem::path settingsFile = home / "config/settings.json";
    std::filesystem::path demoSuiteFile = home / "config/demo.json";
    bool demoSuiteAvailable = true;

    // The functions capture the fixture and read its members when called, not when they are made.
    // A test can therefore still change access, for example, after taking the services, but they
    // must not outlive the fixture.
    StartupServices services() {
        StartupServices services;
        services.demoSuite = [this]() -> std::optional<Platform::UserDefaults> {
            events.push_back("demoSuite");
            if (!demoSuiteAvailable) {
                return std::nullopt;
            }
            return Platform::UserDefaults(demoSuiteFile);
        };
        services.standardDefaults = [this] {
            events.push_back("standardDefaults");
            return Platform::UserDefaults(settingsFile);
        };
        services.applicationFolder = [this] {
            events.push_back("applicationFolder");
            return support.path();
        };
        services.makeLiveEngine = [this](AppSettings& settings) -> std::unique_ptr<DiskEngine> {
            // The number of kept paths goes into the event, so its text proves that the keep list
            // was loaded before the engine was made.
            events.push_back("liveEngine keep=" + std::to_string(settings.keepPaths().size()));
            return std::make_unique<RecordingEngine>(events);
        };
        services.makeDemoEngine = [this]() -> std::unique_ptr<DiskEngine> {
            events.push_back("demoEngine");
            return std::make_unique<DemoEngine>(home.path(), 0.02);
        };
        services.makeDemoFolderSource = [](const std::filesystem::path& home) {
            return std::make_shared<DemoFolderSource>(home, 0.02);
        };
        services.hasFullDiskAccess = [this] {
            events.push_back("access");
            return access;
        };
        services.startUpdater = [this]() -> SoftwareUpdater* {
            events.push_back("updater");
            // No updater exists in these tests, so start-up has to go on with a null one.
            return nullptr;
        };
        services.now = [this] { return now; };
        services.home = home.path();
        services.modelHooks.notificationCenter = std::make_shared<TestSupport::RecordingNotificationCenter>();
        // The delays are zero to keep the tests short; a test that depends on a pause sets its
        // own, as the autoplay test does.
        services.modelHooks.settleDelay = std::chrono::milliseconds(0);
        services.demoTaskDelay = std::chrono::milliseconds(0);
        services.autoplayTrashDelay = std::chrono::milliseconds(0);
        return services;
    }

    // Puts a program name in front, in the place argv[0] takes on a real command line.
    static LaunchArguments arguments(QStringList list) {
        list.prepend(QStringLiteral("spacewren"));
        return LaunchArguments::parse(list);
    }
};

} // namespace

TEST_F(SpacewrenAppTest, LiveStartUpBuildsSettingsWithTheKeepListThenEngineModelOnboardingAndUpdater) {
    std::ofstream(support / "keep.json") << R"(["/a", "/b"])";
    // Both files have to be written before the application is constructed, because its constructor
    // reads them.
    Platform::UserDefaults(settingsFile).set("onboardingCompleted", true);

    SpacewrenApp app(arguments({}), services());

    // The model probes access when it is made and again when the onboarding begins; start-up asks in
    // between.
    EXPECT_EQ(events, (Events{"applicationFolder", "standardDefaults", "liveEngine keep=2", "access",
                              "volume", "access", "access", "updater"}));
    EXPECT_FALSE(app.model().isDemo());
    EXPECT_EQ(app.defaults().file(), settingsFile);
    // Never declined and no access: the access step at every launch.
    EXPECT_EQ(app.model().onboarding(), Onboarding::accessOnly);
    EXPECT_EQ(app.model().folderMap().home(), home.path());
    // The saver writes the keep list file.
    app.settings().setKeepPaths({"/c"});
    // The new list replaces the old one in the file and is written by the time the setter returns,
    // hence no wait.
    EXPECT_EQ(contents(support / "keep.json").find("/a"), std::string::npos);
    EXPECT_NE(contents(support / "keep.json").find("/c"), std::string::npos);
}

TEST_F(SpacewrenAppTest, AnUnreadableKeepListStopsNothingAndIsKeptAsBroken) {
    std::ofstream(support / "keep.json") << "{not json";
    SpacewrenApp app(arguments({}), services());
    // An empty list alone would look the same as a keep list without entries; the flag tells the
    // two apart.
    EXPECT_TRUE(app.settings().keepListUnreadable());
    EXPECT_TRUE(app.settings().keepPaths().empty());
    EXPECT_TRUE(std::filesystem::exists(support / "keep.json.broken"));
    // This test stored no completed onboarding, so start-up goes on to the full flow despite the
    // broken file.
    EXPECT_EQ(app.model().onboarding(), Onboarding::full);
}

TEST_F(SpacewrenAppTest, LiveStartUpIgnoresTheDemoRequests) {
    SpacewrenApp app(arguments({"--onboarding", "--autoplay", "--demo=1"}), services());
    EXPECT_FALSE(app.model().isDemo());
    // Onboarding never completed: the full flow, whatever was asked.
    EXPECT_EQ(app.model().onboarding(), Onboarding::full);
    EXPECT_TRUE(std::find(events.begin(), events.end(), "demoSuite") == events.end());
    // That nothing happens cannot be waited for, so a late autoplay or page change gets 20 ms in
    // which to show itself.
    QTest::qWait(20);
    EXPECT_EQ(app.model().section(), AppSection::overview);
}

TEST_F(SpacewrenAppTest, AFirstLiveLaunchWithAPageOpensOnIt) {
    Platform::UserDefaults(settingsFile).set("onboardingCompleted", true);
    for (const auto& [page, section] : std::vector<std::pair<QString, AppSection>>{
             {"--page=settings", AppSection::settings},
             {"--page=largeFiles", AppSection::largeFiles},
             {"--page=nonsense", AppSection::overview},
         }) {
        SCOPED_TRACE(page.toStdString());
        SpacewrenApp app(arguments({page}), services());
        EXPECT_FALSE(app.model().isDemo());
        // Read straight after construction: a live launch is on its page at once, whereas the demo
        // reports its page later through requestedPageOpened.
        EXPECT_EQ(app.model().section(), section);
    }
}

TEST(InitialOnboarding, FollowsCompletionAccessAndTheDeclineRecord) {
    // An empty declinedSecondsAgo means that no decline was ever recorded; recordKept matters only
    // where there was one.
    struct Case {
        const char* what;
        bool completed;
        bool access;
        std::optional<double> declinedSecondsAgo;
        std::optional<Onboarding> expected;
        bool recordKept;
    };
    // Three days are 3 * 86'400 = 259'200 seconds. At exactly that age the decline still counts
    // and no step is due; one second more brings the access step back. An onboarding that was
    // never completed gives the full flow whatever access and the record say.
    const Case cases[] = {
        {"never completed", false, true, 10, Onboarding::full, true},
        {"never completed, no access", false, false, std::nullopt, Onboarding::full, true},
        {"access: the record goes", true, true, 10, std::nullopt, false},
        {"declined exactly three days ago", true, false, 259'200, std::nullopt, true},
        {"declined a second longer ago", true, false, 259'201, Onboarding::accessOnly, true},
        {"declined just now", true, false, 1, std::nullopt, true},
        {"never declined", true, false, std::nullopt, Onboarding::accessOnly, true},
    };
    const double nowSeconds = 800'000'000;
    for (const Case& test : cases) {
        Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
        defaults.set("onboardingCompleted", test.completed);
        if (test.declinedSecondsAgo) {
            // Stored as seconds since 2001, the same scale as nowSeconds. A decline 259'201
            // seconds ago is written as 799'740'799.
            defaults.set(Settings::fullDiskAccessDeclinedAt.key, nowSeconds - *test.declinedSecondsAgo);
        }
        const AppSettings settings(
            defaults, [] { return std::vector<std::string>{}; }, [](const std::vector<std::string>&) {}, "/");
        int probes = 0;
        const auto probe = [&] {
            ++probes;
            return test.access;
        };
        EXPECT_EQ(initialOnboarding(settings, defaults, probe, sinceReferenceDate(nowSeconds)), test.expected)
            << test.what;
        // Only a launch that finds access granted removes the record. A case that began without
        // one must not end with one either.
        EXPECT_EQ(defaults.real(Settings::fullDiskAccessDeclinedAt.key).has_value(),
                  test.declinedSecondsAgo.has_value() && test.recordKept)
            << test.what;
        // Access is probed exactly once after a completed onboarding and not at all before, when
        // the full flow is due either way.
        EXPECT_EQ(probes, test.completed ? 1 : 0) << test.what;
    }
}

TEST_F(SpacewrenAppTest, DemoStartUpUsesItsOwnSuiteAndStartsEveryLaunchWithAZeroTotal) {
    // The second launch matters most: it finds the total that the first one left in the suite, so
    // a zero there shows that start-up clears it.
    for (int launch = 0; launch < 2; ++launch) {
        events.clear();
        {
            SpacewrenApp app(arguments({"--demo"}), services());
            // Comparing the whole list also proves what the demo does not ask for: the standard
            // settings, the application folder, access and the updater.
            EXPECT_EQ(events, (Events{"demoSuite", "demoEngine"})) << launch;
            EXPECT_TRUE(app.model().isDemo());
            EXPECT_FALSE(app.model().onboarding());
            EXPECT_EQ(app.defaults().file(), demoSuiteFile);
            EXPECT_EQ(app.settings().freedTotal().bytes, 0) << launch;
            EXPECT_FALSE(Platform::UserDefaults(demoSuiteFile).object("freedTotal")) << launch;
            // The demo's folder map is the fabricated one.
            EXPECT_TRUE(app.model().folderMap().baseline().has_value());
            // A cleanup adds to the demo's own total.
            Wrenbase::FreedTotal total = app.settings().freedTotal();
            total.bytes = 5'000'000'000;
            app.settings().setFreedTotal(total);
        }
        // Read through a new object after the application has gone, so this is what the file
        // holds.
        EXPECT_TRUE(Platform::UserDefaults(demoSuiteFile).object("freedTotal"));
        EXPECT_FALSE(std::filesystem::exists(settingsFile));
        EXPECT_FALSE(std::filesystem::exists(support / "keep.json"));
    }
}

TEST_F(SpacewrenAppTest, WithoutADemoSuiteTheDemoKeepsItsSettingsInMemoryAndNeverTouchesTheRealOnes) {
    // The real settings of this process: the standard suite, with a lifetime total.
    Platform::UserDefaults standard = Platform::UserDefaults::standard();
    ASSERT_TRUE(standard.set("freedTotal", std::string(R"({"bytes":7000000000})")));
    ASSERT_TRUE(standard.set("lowSpaceGB", 12.0));
    const std::string before = contents(standard.file());
    // Two empty strings would compare equal at the end, so the file must have content for that
    // comparison to mean anything.
    ASSERT_FALSE(before.empty());

    demoSuiteAvailable = false;
    StartupServices start = services();
    start.standardDefaults = nullptr; // the real one, should anything ask for it
    {
        SpacewrenApp app(arguments({"--demo"}), start);
        EXPECT_TRUE(app.defaults().file().empty());
        // The standard suite holds 12 at this point, so 10 shows that the demo did not read it.
        EXPECT_EQ(app.settings().lowSpaceGB(), 10);
        // These calls change settings or may lead to it, so a demo tied to the standard file would
        // show in the comparison below.
        app.settings().setLowSpaceGB(40);
        app.settings().setOnboardingCompleted(true);
        app.settings().setFreedTotal({});
        app.model().setOnboarding(Onboarding::full);
    }
    EXPECT_EQ(contents(standard.file()), before);
    EXPECT_TRUE(standard.object("freedTotal"));
}

TEST_F(SpacewrenAppTest, DemoArgumentsAskForOnboardingAndOpenTheFirstRequestedPage) {
    struct Case {
        QStringList arguments;
        AppSection section;
        bool searchesDuplicates;
    };
    // The first page named wins and the spelling is case-sensitive. "LargeFiles" matches no
    // section and "cleanup" is none, so both stay on the overview, yet the signal awaited below
    // still comes.
    const Case cases[] = {
        {{"--demo", "--page=largeFiles", "--page=trash"}, AppSection::largeFiles, false},
        {{"--demo", "--page=uninstaller"}, AppSection::uninstaller, false},
        {{"--demo", "--page=duplicates"}, AppSection::duplicates, true},
        {{"--demo", "--page=LargeFiles"}, AppSection::overview, false},
        {{"--demo", "--page=cleanup"}, AppSection::overview, false},
    };
    for (const Case& test : cases) {
        SpacewrenApp app(arguments(test.arguments), services());
        // Connected before the event loop runs again, so the signal of the page's timer cannot be
        // missed.
        QSignalSpy opened(&app, &SpacewrenApp::requestedPageOpened);
        ASSERT_TRUE(waitUntil([&] { return opened.count() == 1; })) << test.arguments.join(' ').toStdString();
        EXPECT_EQ(app.model().section(), test.section) << test.arguments.join(' ').toStdString();
        // Of the pages tried here, only duplicates starts work of its own when opened.
        EXPECT_EQ(app.model().duplicates().isSearching(), test.searchesDuplicates);
    }

    // A demo launch otherwise begins without onboarding, so the full flow here comes from the
    // argument.
    SpacewrenApp app(arguments({"--demo", "--onboarding-step=access"}), services());
    EXPECT_EQ(app.model().onboarding(), Onboarding::full);
}

TEST_F(SpacewrenAppTest, TheDuplicatesPageKeepsItsSearchWhenTheFirstScanComesLate) {
    struct Case {
        const char* name;
        bool scanBeforeThePage; // the first scan already runs when the page's timer ends
    };
    // In the second case the scan starts before the event loop has run, so it is under way when
    // the page opens; in the first it starts only after the page has reported itself open.
    for (const Case test : {Case{"scan after the page", false}, Case{"scan running at the page", true}}) {
        SCOPED_TRACE(test.name);
        SpacewrenApp app(arguments({"--demo", "--page=duplicates"}), services());
        if (test.scanBeforeThePage) {
            app.model().startScan();
        }
        QSignalSpy opened(&app, &SpacewrenApp::requestedPageOpened);
        ASSERT_TRUE(waitUntil([&] { return opened.count() == 1; }));
        if (!test.scanBeforeThePage) {
            app.model().startScan();
        }
        ASSERT_TRUE(waitUntil([&] { return app.model().hasScanned() && !app.model().isScanning(); }));
        // The search runs or has its groups once the first scan is through.
        ASSERT_TRUE(waitUntil([&] {
            // Groups alone could belong to a search that is still running, so both conditions have
            // to hold.
            const DuplicateSearch& search = app.model().duplicates();
            return search.groups().has_value() && !search.isSearching();
        }));
        EXPECT_EQ(app.model().section(), AppSection::duplicates);
    }
}

TEST_F(SpacewrenAppTest, TheCleanupPageRunsTheQuickCleanWithItsReport) {
    SpacewrenApp app(arguments({"--demo"}), services());
    app.model().startScan();
    ASSERT_TRUE(waitUntil([&] { return app.model().hasScanned() && !app.model().isScanning(); }));
    // The quick clean needs something to remove, and candidates exist only after a scan; with
    // none, the wait for a report could not show that it ran.
    ASSERT_FALSE(app.model().quickCleanCandidates().empty());
    const AppSection before = app.model().section();
    app.openRequestedPage(QStringLiteral("cleanup"));
    ASSERT_TRUE(waitUntil([&] { return app.model().cleanupSummary().has_value(); }));
    // The name stands for an action and not for a section, so the selection stays where it was.
    EXPECT_EQ(app.model().section(), before);
}

TEST_F(SpacewrenAppTest, AutoplayCarriesOutTheSuggestionThenEmptiesTheTrashWithTheReport) {
    // The Trash waits for the quick clean of the suggestion to end, as the real pause lets it.
    StartupServices start = services();
    start.autoplayTrashDelay = std::chrono::milliseconds(1500);
    SpacewrenApp app(arguments({"--demo"}), start);
    app.model().startScan();
    ASSERT_TRUE(waitUntil([&] { return app.model().hasScanned() && !app.model().isScanning(); }));
    ASSERT_TRUE(app.model().suggestion());
    // Were the Trash empty already, the wait below could end before autoplay had done anything.
    ASSERT_GT(app.model().categories().at(Wrenbase::Category::trash), 0);
    std::set<QUuid> reports;
    // The signal can also come when a report is cleared, or again for the same one. Collecting ids
    // in a set counts each report once.
    QObject::connect(&app.model(), &AppModel::cleanupSummaryChanged, [&] {
        if (app.model().cleanupSummary()) {
            reports.insert(app.model().cleanupSummary()->id);
        }
    });
    app.runAutoplay();
    // A Trash of 0 may be seen while the model is still working, before the last report is out, so
    // both are awaited.
    ASSERT_TRUE(waitUntil([&] {
        return app.model().categories().at(Wrenbase::Category::trash) == 0 && !app.model().isWorking();
    }));
    // The suggestion's clean and the emptied Trash each ended with a report.
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_TRUE(app.model().cleanupSummary());
}

TEST_F(SpacewrenAppTest, OpeningTheMainWindowFromTheTraySelectsTheSectionAndBringsItBack) {
    SpacewrenApp app(arguments({"--demo"}), services());
    app.showScenes();
    ASSERT_NE(app.mainWindow(), nullptr);
    ASSERT_NE(app.menuBarExtra(), nullptr);
    EXPECT_TRUE(app.mainWindow()->isVisible());

    // Closed, the window only hides; opening it again shows the section asked for.
    app.mainWindow()->close();
    EXPECT_FALSE(app.mainWindow()->isVisible());
    app.openMainWindow(AppSection::history);
    EXPECT_TRUE(app.mainWindow()->isVisible());
    EXPECT_EQ(app.model().section(), AppSection::history);
    // Without a section the window comes forward on the one it had.
    app.openMainWindow(std::nullopt);
    EXPECT_EQ(app.model().section(), AppSection::history);

    // The tray's menu opens the window; a click on the icon opens the panel.
    app.mainWindow()->close();
    // Checks the first and last entries instead of fixed positions, so entries in between may
    // change.
    QMenu& menu = app.menuBarExtra()->menu();
    ASSERT_FALSE(menu.actions().isEmpty());
    EXPECT_EQ(menu.actions().front()->text(), "Open Spacewren");
    menu.actions().front()->trigger();
    EXPECT_TRUE(app.mainWindow()->isVisible());
    EXPECT_EQ(menu.actions().back()->text(), "Quit Spacewren");
    app.menuBarExtra()->showPanel();
    ASSERT_NE(app.menuBarExtra()->panel(), nullptr);
    EXPECT_NE(app.menuBarExtra()->panel()->findChild<MenuBarView*>(), nullptr);
    app.menuBarExtra()->hidePanel();
    // The panel may outlive hidePanel() for a while. The result of the wait is not used, because
    // the check after it fails if the panel never goes.
    TestSupport::waitUntil([&] { return app.menuBarExtra()->panel() == nullptr; });
    EXPECT_EQ(app.menuBarExtra()->panel(), nullptr);
}

TEST(MenuBarLabel, WarnsBelowTheLowSpaceThresholdOnly) {
    // Gigabytes are decimal and may have a fraction: 10 gives 10'000'000'000 bytes and 2.5 gives
    // 2'500'000'000.
    const std::int64_t threshold = MenuBarLabel::lowSpaceBytesFor(10);
    EXPECT_EQ(threshold, 10'000'000'000);
    EXPECT_EQ(MenuBarLabel::lowSpaceBytesFor(2.5), 2'500'000'000);
    struct Case {
        std::int64_t available;
        bool low;
    };
    // The threshold itself does not warn, and neither do 0 and negative values although they lie
    // below it. With 10 GB the low range therefore runs from 1 to 9'999'999'999 bytes.
    for (const Case& test : {Case{9'999'999'999, true}, Case{10'000'000'000, false}, Case{1, true},
                             Case{0, false}, Case{-5, false}}) {
        const MenuBarLabel label{test.available, threshold};
        EXPECT_EQ(label.isLow(), test.low) << test.available;
        EXPECT_EQ(label.symbol(), test.low ? "externaldrive.fill.badge.exclamationmark" : "internaldrive");
        // The text is the formatted amount in every case, also for values that give no warning.
        EXPECT_EQ(label.text(), formatBytes(test.available));
    }
}
