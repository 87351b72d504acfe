/*
 * Checks the model's state outside a running scan: what creation reads, how candidates turn into
 * section figures, how selections are seeded, and how access, onboarding and notices affect one
 * another. Most tests set state directly and read the derived values, with signal spies counting
 * announcements. Access comes from a probe that the fixture's access flag answers, so a test flips
 * the flag and then calls the method that asks again. Several paths end in startScan, seen as a
 * new entry in the engine's scanSinks. The last two tests swap in settings read from a damaged
 * file before the model is made.
 */
#include "ModelFixture.h"
#include "Spacewren/Services/SettingsTable.h"

using namespace Spacewren;
using Wrenbase::Category;
using Wrenbase::CleanupKind;

namespace {

class AppModelState : public TestSupport::ModelFixture {};

TEST_F(AppModelState, CreationReadsAccessAndVolumeAndLoadsTheHistoryWithoutScanning) {
    // The flag must be set before make(), because the model asks for access while it is being
    // created.
    access = false;
    auto& m = make();
    EXPECT_FALSE(m.hasAccess());
    EXPECT_FALSE(m.isDemo());
    EXPECT_EQ(m.volume(), engine.volume);
    EXPECT_EQ(m.section(), AppSection::overview);
    EXPECT_TRUE(m.status().isIdle());
    EXPECT_EQ(m.historyLimit(), 500);
    EXPECT_EQ(m.fillRate().window, 3600);
    EXPECT_TRUE(engine.scanSinks.empty());
    // Creation starts two history loads in this order: the first passes 500, the same figure as
    // historyLimit, and the second passes 200'000. Both belong to history generation 1.
    ASSERT_EQ(engine.historyOp.calls.size(), 2u);
    EXPECT_EQ(std::get<0>(engine.historyOp.calls[0]), 500);
    EXPECT_EQ(std::get<0>(engine.historyOp.calls[1]), 200'000);
    EXPECT_EQ(m.historyGeneration(), 1);
    EXPECT_EQ(m.folderMap().baselineURL(), home / "support" / "folder-baseline.json");
}

TEST_F(AppModelState, DemoModeHasAccessWhateverTheProbeSays) {
    access = false;
    auto h = hooks();
    h.isDemo = true;
    // Built directly instead of through make(), so that the altered hooks reach the constructor.
    AppModel m(engine, *settings, nullptr, h);
    EXPECT_TRUE(m.isDemo());
    EXPECT_TRUE(m.hasAccess());
    // The probe still answers false here, so a refresh that took its word would withdraw the
    // access that demo mode grants.
    m.refreshAccess();
    EXPECT_TRUE(m.hasAccess());
}

TEST_F(AppModelState, CandidatesAreGroupedPerSectionInListOrder) {
    auto& m = make();
    auto cache = candidate("Library/Caches/a", 10, CleanupKind::appCaches);
    auto log = candidate("Library/Logs/b", 5, CleanupKind::logs);
    auto trash = candidate(".local/share/Trash/files/c", 7, CleanupKind::trash);
    auto backup = candidate("Library/Backup/d", 3, CleanupKind::deviceBackup);
    // The log stands before the cache, and the junk group has to keep that order. Its bytes are 5
    // + 10 = 15.
    m.setCandidates({log, cache, trash, backup});
    EXPECT_EQ(m.grouped().at(AppSection::junk), (CandidateList{log, cache}));
    EXPECT_EQ(m.groupedBytes().at(AppSection::junk), 15);
    EXPECT_EQ(m.grouped().at(AppSection::trash), CandidateList{trash});
    EXPECT_EQ(m.grouped().at(AppSection::cloud), CandidateList{backup});
    // A section without candidates has no entry at all, not one of 0, so code that reads these
    // maps must not expect each section to be there.
    EXPECT_FALSE(m.groupedBytes().contains(AppSection::developer));

    QSignalSpy candidatesChanged(&m, &AppModel::candidatesChanged);
    // Handing the model an equal list must announce nothing.
    m.setCandidates(m.candidates());
    EXPECT_EQ(candidatesChanged.count(), 0);
}

TEST_F(AppModelState, SectionFigures) {
    auto& m = make();
    // No value means unknown, and 0 means known to be empty. A completed scan turns junk from the
    // first into the second, while Trash stays unknown until the categories hold an entry for it.
    EXPECT_EQ(m.sectionBytes(AppSection::junk), std::nullopt);
    m.setHasScanned(true);
    EXPECT_EQ(m.sectionBytes(AppSection::junk), 0);
    EXPECT_EQ(m.sectionBytes(AppSection::trash), std::nullopt);
    m.setCategories({{Category::trash, 42}});
    EXPECT_EQ(m.sectionBytes(AppSection::trash), 42);
    for (auto section :
         {AppSection::cloud, AppSection::overview, AppSection::folders, AppSection::settings}) {
        EXPECT_EQ(m.sectionBytes(section), std::nullopt);
    }
    // Duplicates have a search of their own, so hasScanned says nothing about them. An empty set
    // of groups is already a result and gives 0.
    EXPECT_EQ(m.sectionBytes(AppSection::duplicates), std::nullopt);
    m.duplicates().setGroups(DuplicateGroups{});
    EXPECT_EQ(m.sectionBytes(AppSection::duplicates), 0);

    // This is the state of a scan in progress with nothing known yet. Sections the scan will fill
    // are pending, while the overview and the duplicates do not wait for it.
    m.setIsScanning(true);
    m.setHasScanned(false);
    m.setCategories({});
    EXPECT_TRUE(m.sectionIsPending(AppSection::cloud));
    EXPECT_TRUE(m.sectionIsPending(AppSection::junk));
    EXPECT_TRUE(m.sectionIsPending(AppSection::trash));
    EXPECT_FALSE(m.sectionIsPending(AppSection::overview));
    EXPECT_FALSE(m.sectionIsPending(AppSection::duplicates));
    // An entry of 0 bytes is enough to end the wait: its presence counts, not its size.
    m.setCategories({{Category::trash, 0}});
    EXPECT_FALSE(m.sectionIsPending(AppSection::trash));
}

TEST_F(AppModelState, SelectShowsOnlyWhatTheEditionOffers) {
    engine.distributionValue = Wrenbase::Distribution::appStore;
    auto& m = make();
    m.select(AppSection::junk);
    EXPECT_EQ(m.section(), AppSection::junk);
    m.select(AppSection::uninstaller);
    // A section the edition lacks leads back to the overview; the view does not simply stay on
    // junk.
    EXPECT_EQ(m.section(), AppSection::overview);
}

// Only ids never seen before are seeded, and each set announces a change once, only when it changed.
TEST_F(AppModelState, SeedingTicksPreselectedIdsSeenForTheFirstTime) {
    auto& m = make();
    auto cache = candidate("Library/Caches/a", 10, CleanupKind::appCaches);
    cache.preselected = true;
    const auto log = candidate("Library/Logs/b", 5, CleanupKind::logs);
    // This id is not among the seeded candidates, so it shows that seeding adds to the selection
    // and does not replace it.
    const std::string elsewhere = (home / "Movies/m").string();
    m.setSelection({elsewhere});
    QSignalSpy seededChanged(&m, &AppModel::seededSelectionChanged);
    QSignalSpy selectionChanged(&m, &AppModel::selectionChanged);
    m.seedSelection({cache, log});
    EXPECT_EQ(m.seededSelection(), (IdentifierSet{cache.id, log.id}));
    EXPECT_EQ(m.selection(), (IdentifierSet{cache.id, elsewhere}));
    EXPECT_EQ(seededChanged.count(), 1);
    EXPECT_EQ(selectionChanged.count(), 1);
    // Unticked by the user, a seen candidate stays unticked; nothing new, nothing announced.
    m.setSelection({elsewhere});
    m.seedSelection({cache, log});
    EXPECT_EQ(m.selection(), (IdentifierSet{elsewhere}));
    EXPECT_EQ(seededChanged.count(), 1);
    // The count is 2: the first seeding and the setSelection that unticked the cache. The second
    // seeding adds none.
    EXPECT_EQ(selectionChanged.count(), 2);
    // A seeded set stored anew (a saved one read back) is the one asked: an id it lacks is seeded again.
    m.setSeededSelection({log.id});
    m.seedSelection({cache, log});
    EXPECT_EQ(m.seededSelection(), (IdentifierSet{cache.id, log.id}));
    EXPECT_EQ(m.selection(), (IdentifierSet{cache.id, elsewhere}));
    // The three changes are the first seeding, setSeededSelection, and the seeding that puts the
    // cache's id back.
    EXPECT_EQ(seededChanged.count(), 3);
}

TEST_F(AppModelState, SettingTheSameNoticeStillRemovesTheButton) {
    auto& m = make();
    m.setLastNotice(QString("Hello"));
    // The action has to be set after the notice, because setLastNotice removes it even when the
    // text is the same and no signal is sent.
    m.setNoticeAction(NoticeAction{"Go", [] {}});
    QSignalSpy noticeChanged(&m, &AppModel::lastNoticeChanged);
    m.setLastNotice(QString("Hello"));
    EXPECT_EQ(noticeChanged.count(), 0);
    EXPECT_FALSE(m.noticeAction());
}

TEST_F(AppModelState, OnboardingRecordsAccessOnlyWhenItBegins) {
    access = false;
    auto& m = make();
    m.setOnboarding(Onboarding::full);
    EXPECT_FALSE(m.accessBeforeOnboarding());
    access = true;
    // This changes the kind of an onboarding already under way. The value recorded at its start,
    // false, is kept although the probe now answers true.
    m.setOnboarding(Onboarding::accessOnly);
    EXPECT_FALSE(m.accessBeforeOnboarding());
}

TEST_F(AppModelState, NewlyGrantedAccessForgetsTheRefusalAndScans) {
    access = false;
    defaults.set(Settings::fullDiskAccessDeclinedAt.key, 12.5);
    auto& m = make();
    m.refreshAccess();
    // Access was refused before and still is. A scan needs the change from refused to granted, not
    // just a refresh.
    EXPECT_TRUE(engine.scanSinks.empty());
    access = true;
    m.refreshAccess();
    EXPECT_TRUE(m.hasAccess());
    EXPECT_FALSE(defaults.object(Settings::fullDiskAccessDeclinedAt.key));
    EXPECT_EQ(engine.scanSinks.size(), 1u);
    // Losing it only clears the flag.
    access = false;
    m.refreshAccess();
    EXPECT_FALSE(m.hasAccess());
    EXPECT_EQ(engine.scanSinks.size(), 1u);
}

TEST_F(AppModelState, FinishingTheOnboarding) {
    access = false;
    auto& m = make();
    m.setOnboarding(Onboarding::full);
    m.finishOnboarding(); // no results: always scans
    EXPECT_FALSE(m.onboarding());
    EXPECT_EQ(engine.scanSinks.size(), 1u);

    // With a category in place the model has results, so the next onboarding starts a scan only if
    // access has changed since it began.
    m.setCategories({{Category::apps, 1}});
    m.setIsScanning(false);
    m.setOnboarding(Onboarding::accessOnly);
    m.finishOnboarding(); // access unchanged: no new scan
    EXPECT_EQ(engine.scanSinks.size(), 1u);

    m.setOnboarding(Onboarding::accessOnly);
    // The flag flips after setOnboarding has recorded false, so finishOnboarding finds a
    // difference and scans.
    access = true;
    m.finishOnboarding();
    EXPECT_TRUE(m.hasAccess());
    EXPECT_EQ(engine.scanSinks.size(), 2u);
}

} // namespace

TEST_F(AppModelState, ASettingsFileThatCouldNotBeReadIsToldOnceNamingTheCopy) {
    TestSupport::TempDir folder;
    TestSupport::writeFile(folder / "settings.json", "{\"onboardingCompleted\": ");
    // The JSON is cut off and cannot be parsed. The settings must be replaced before make(), which
    // hands them to the model.
    settings = std::make_unique<Spacewren::AppSettings>(
        Platform::UserDefaults::standard(folder.path()), [] { return std::vector<std::string>{}; },
        [](const std::vector<std::string>&) {}, home.path());
    auto& m = make();
    EXPECT_TRUE(std::filesystem::exists(folder / "settings.json.broken"));
    const std::string told = "Spacewren couldn't read its settings, so every setting is back to "
                             "its default; the old ones were saved as settings.json.broken.";
    // Every setting reset, the onboarding covers the window: the notice waits for it to end.
    m.setOnboarding(Onboarding::full);
    EXPECT_FALSE(m.lastNotice());
    m.finishOnboarding();
    // Ending the onboarding without results starts a scan, and a start normally clears the notice.
    // This one must therefore be shown after that clearing.
    ASSERT_EQ(engine.scanSinks.size(), 1u);
    EXPECT_TRUE(m.isScanning());
    EXPECT_EQ(notice(m), told);
    // The first scan does not take it away.
    engine.scanSinks.at(0).send({Wrenbase::ScanEvent::Finished{}});
    engine.scanSinks.at(0).finish();
    ASSERT_TRUE(waitFor([&] { return !m.isScanning(); }));
    EXPECT_EQ(notice(m), told);
    // Told once: a later scan clears it as any notice.
    m.startScan();
    EXPECT_FALSE(m.lastNotice());
}

TEST_F(AppModelState, ASettingsNoticeWithoutOnboardingShowsWithTheFirstScan) {
    TestSupport::TempDir folder;
    TestSupport::writeFile(folder / "settings.json", "{\"onboardingCompleted\": ");
    settings = std::make_unique<Spacewren::AppSettings>(
        Platform::UserDefaults::standard(folder.path()), [] { return std::vector<std::string>{}; },
        [](const std::vector<std::string>&) {}, home.path());
    auto& m = make();
    m.startScan();
    // rfind with position 0 can match only at the start of the text, which makes this a prefix
    // test. The full notice is checked in the test above.
    EXPECT_EQ(notice(m).rfind("Spacewren couldn't read its settings", 0), 0u) << notice(m);
}
