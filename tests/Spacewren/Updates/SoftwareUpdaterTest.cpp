/*
 * Checks how SoftwareUpdater mirrors an Updater for the interface: it copies the state at
 * construction, passes switch assignments on, and refreshes when the updater reports a can-check
 * change. ScriptedUpdater stands in for a real updater where the test has to move the state
 * itself, while FeedlessUpdater is run against settings in a temporary directory. The last two
 * tests change environment variables for their own scope and look at the static functions, where
 * the order of setup matters.
 */
#include "Spacewren/Updates/SoftwareUpdater.h"

#include "Platform/UserDatabase.h"
#include "Platform/UserFolders.h"
#include "Spacewren/Updates/FeedlessUpdater.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <QSignalSpy>

#include <gmock/gmock.h>

using namespace Spacewren;
using Platform::UserDefaults;

namespace {

const Spacewren::Updater::Date aDate = Spacewren::Updater::Date(std::chrono::seconds(1'700'000'000));

// An updater whose state the test moves; it counts what is written to it.
struct ScriptedUpdater : Spacewren::Updater {
    // Changing these fields tells nobody. The test must call handler itself to announce a change,
    // which lets it look at the moment between the two.
    bool canCheck = true;
    std::optional<Date> last;
    bool checks = true;
    bool downloads = false;
    // Counting writes separately from the values shows an assignment that repeats the current
    // value, which the value alone would hide.
    int checkWrites = 0;
    int downloadWrites = 0;
    int checksStarted = 0;
    std::function<void()> handler;

    bool canCheckForUpdates() const override { return canCheck; }
    std::optional<Date> lastUpdateCheckDate() const override { return last; }
    bool automaticallyChecksForUpdates() const override { return checks; }
    void setAutomaticallyChecksForUpdates(bool value) override {
        checks = value;
        ++checkWrites;
    }
    bool automaticallyDownloadsUpdates() const override { return downloads; }
    void setAutomaticallyDownloadsUpdates(bool value) override {
        downloads = value;
        ++downloadWrites;
    }
    void checkForUpdates() override { ++checksStarted; }
    void onCanCheckChange(std::function<void()> h) override { handler = std::move(h); }
};

} // namespace

TEST(SoftwareUpdater, CopiesTheUpdatersStateAndWritesEverySwitchAssignment) {
    auto owned = std::make_unique<ScriptedUpdater>();
    // Ownership moves into software two lines down and leaves owned empty, so this reference is
    // the test's way to keep reaching the updater.
    ScriptedUpdater& updater = *owned;
    updater.last = aDate;
    SoftwareUpdater software(std::move(owned));
    EXPECT_TRUE(software.canCheckForUpdates()) << "the initial can-check state is copied at once";
    EXPECT_EQ(software.lastCheck(), aDate);
    EXPECT_TRUE(software.checksAutomatically());
    EXPECT_FALSE(software.downloadsAutomatically());
    EXPECT_EQ(updater.checkWrites + updater.downloadWrites, 0) << "copies are not written back";

    QSignalSpy checks(&software, &SoftwareUpdater::checksAutomaticallyChanged);
    // The switch is already on, so the updater is written to again but no change signal is sent.
    // Turning it off next is a real change and gives both.
    software.setChecksAutomatically(true);
    EXPECT_EQ(updater.checkWrites, 1);
    EXPECT_EQ(checks.count(), 0);
    software.setChecksAutomatically(false);
    EXPECT_EQ(updater.checkWrites, 2);
    EXPECT_FALSE(updater.checks);
    EXPECT_EQ(checks.count(), 1);
    QSignalSpy downloads(&software, &SoftwareUpdater::downloadsAutomaticallyChanged);
    software.setDownloadsAutomatically(true);
    EXPECT_TRUE(updater.downloads);
    EXPECT_EQ(downloads.count(), 1);

    // A new last check date alone is not picked up; the next can-check change refreshes both.
    QSignalSpy canCheck(&software, &SoftwareUpdater::canCheckForUpdatesChanged);
    QSignalSpy lastCheck(&software, &SoftwareUpdater::lastCheckChanged);
    // Moving the date without calling handler leaves the old copy in place. Once handler runs,
    // both the date and the can-check state are read again, with one signal each.
    updater.last = aDate + std::chrono::hours(1);
    EXPECT_EQ(software.lastCheck(), aDate);
    updater.canCheck = false;
    updater.handler();
    EXPECT_FALSE(software.canCheckForUpdates());
    EXPECT_EQ(software.lastCheck(), aDate + std::chrono::hours(1));
    EXPECT_EQ(canCheck.count(), 1);
    EXPECT_EQ(lastCheck.count(), 1);
    // Nothing has changed since the previous call, so a repeated notice must not send a second
    // signal.
    updater.handler();
    EXPECT_EQ(canCheck.count(), 1);

    software.checkForUpdates();
    EXPECT_EQ(updater.checksStarted, 1);
}

TEST(SoftwareUpdater, FeedlessUpdaterCannotCheckAndKeepsItsSwitches) {
    TestSupport::TempDir dir;
    auto defaults = UserDefaults::standard(dir.path());
    {
        // The inner scope destroys this updater before another is opened on the same directory, so
        // the switches seen later must have come from the stored settings and not from memory.
        SoftwareUpdater software(std::make_unique<Spacewren::FeedlessUpdater>(defaults));
        EXPECT_FALSE(software.canCheckForUpdates());
        EXPECT_FALSE(software.checksAutomatically());
        EXPECT_FALSE(software.downloadsAutomatically());
        EXPECT_EQ(software.lastCheck(), std::nullopt);
        // Asking for a check without a feed has to be harmless and leave checking unavailable.
        software.checkForUpdates();
        EXPECT_FALSE(software.canCheckForUpdates());
        software.setChecksAutomatically(true);
        software.setDownloadsAutomatically(true);
    }
    // The date is written straight into the settings under the key the updater reads, since no
    // check runs here that could record one.
    defaults.set("updaterLastCheck", aDate);
    SoftwareUpdater reopened(
        std::make_unique<Spacewren::FeedlessUpdater>(UserDefaults::standard(dir.path())));
    EXPECT_TRUE(reopened.checksAutomatically());
    EXPECT_TRUE(reopened.downloadsAutomatically());
    EXPECT_EQ(reopened.lastCheck(), aDate);
    EXPECT_FALSE(reopened.canCheckForUpdates());
}

TEST(SoftwareUpdater, UpdatesAreSavedInTheDownloadsFolderOfTheHomeTheUserDatabaseGives) {
    TestSupport::TempDir dir;
    // The real home is looked up before HOME is redirected, to have something to compare with. If
    // downloadsFolder() followed HOME, its parent would be the temporary directory and the last
    // check would fail.
    const std::filesystem::path home = Platform::userHome();
    TestSupport::ScopedEnvironment elsewhere("HOME", dir.path().c_str());
    const std::filesystem::path downloads = SoftwareUpdater::downloadsFolder();
    EXPECT_EQ(downloads, Platform::desktopFolders(home).download);
    EXPECT_EQ(downloads.parent_path(), home) << "not in $HOME (" << dir.path() << ")";
}

TEST(SoftwareUpdater, SharedInstanceReadsTheStandardSettings) {
    TestSupport::TempDir dir;
    TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", dir.path().c_str());
    // The switch is stored, in the redirected configuration directory, before shared() is first
    // called in this test. The instance is the same on each call, so settings written after it was
    // created might not be seen.
    UserDefaults::standard().set("updaterChecksAutomatically", true);
    SoftwareUpdater& shared = SoftwareUpdater::shared();
    EXPECT_EQ(&shared, &SoftwareUpdater::shared());
    EXPECT_TRUE(shared.checksAutomatically()) << "the stored switch, not a default of the application";
    EXPECT_FALSE(shared.canCheckForUpdates());
}
