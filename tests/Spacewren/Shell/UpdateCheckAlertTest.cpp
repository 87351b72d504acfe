#include "Spacewren/Shell/UpdateCheckAlert.h"
#include "Spacewren/Pages/UpdateSettings.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

// An updater whose check ends when the test says so, with what the test says it found.
class ScriptedUpdater : public Spacewren::Updater {
  public:
    bool checking = false;
    int checksRun = 0;
    std::optional<std::string> version;
    std::optional<std::filesystem::path> file;
    std::optional<std::string> error;
    std::vector<QUrl> opened;
    std::function<void()> handler;

    bool canCheckForUpdates() const override { return !checking; }
    std::optional<Date> lastUpdateCheckDate() const override { return std::nullopt; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    bool automaticallyDownloadsUpdates() const override { return false; }
    void setAutomaticallyDownloadsUpdates(bool) override {}
    void checkForUpdates() override {
        ++checksRun;
        checking = true;
        handler();
    }
    void onCanCheckChange(std::function<void()> change) override { handler = std::move(change); }
    bool hasFeed() const override { return true; }
    std::optional<std::string> availableVersion() const override { return version; }
    std::optional<std::filesystem::path> downloadedFile() const override { return file; }
    std::optional<std::string> lastError() const override { return error; }
    void getUpdate() override { opened.emplace_back("https://example.org/spacewren-0.3.tar.gz"); }

    void end(std::optional<std::string> found, std::optional<std::string> failure) {
        version = std::move(found);
        error = std::move(failure);
        checking = false;
        handler();
    }
};

class UpdateCheckAlertTest : public testing::Test {
  protected:
    ScriptedUpdater* fake = new ScriptedUpdater;
    SoftwareUpdater updater{std::unique_ptr<Spacewren::Updater>(fake)};
    QWidget window;
};

TEST_F(UpdateCheckAlertTest, ACheckFromTheMenuAnswersInAnAlertOverItsWindow) {
    struct Case {
        std::optional<std::string> version;
        std::optional<std::string> error;
        QString text;
        QString detail;
    };
    const QString mismatch = "The downloaded update does not match the update feed, so it was removed.";
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, "Spacewren is up to date.", "No newer version is available."},
        {"0.3", std::nullopt, "A new version of Spacewren is available.", "Spacewren 0.3 is available."},
        {std::nullopt, mismatch.toStdString(), "Spacewren could not check for updates.", mismatch},
        {std::nullopt, "The update server redirects too often.", "Spacewren could not check for updates.",
         "The update server redirects too often."},
        {std::nullopt, "The update feed is too large.", "Spacewren could not check for updates.",
         "The update feed is too large."},
        {std::nullopt, "Cannot reach the update server: Connection refused",
         "Spacewren could not check for updates.", "Cannot reach the update server: Connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + c.detail.toStdString());
        QPointer<UpdateCheckAlert> alert = UpdateCheckAlert::check(updater, &window);
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(fake->checking) << "the alert started the check";
        EXPECT_EQ(alert->parentWidget(), &window);
        EXPECT_EQ(alert->text(), "Checking for updates…");
        EXPECT_FALSE(alert->getUpdateButton()->isVisibleTo(alert));

        fake->end(c.version, c.error);
        EXPECT_TRUE(alert->hasAnswered());
        EXPECT_EQ(alert->text(), c.text);
        EXPECT_EQ(alert->informativeText(), c.detail);
        EXPECT_EQ(alert->getUpdateButton()->isVisibleTo(alert), c.version.has_value());
        alert->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alert, nullptr) << "a closed alert goes";
    }
}

TEST_F(UpdateCheckAlertTest, GetUpdateGoesWhenTheDownloadFailsItsVerification) {
    UpdateCheckAlert* alert = UpdateCheckAlert::check(updater, &window);
    fake->end("0.3", std::nullopt);
    ASSERT_TRUE(alert->getUpdateButton()->isVisibleTo(alert));
    // The automatic download ends after the check: it did not match, so nothing is offered any more.
    fake->version.reset();
    fake->error = "The downloaded update does not match the update feed, so it was removed.";
    fake->handler();
    EXPECT_FALSE(alert->getUpdateButton()->isVisibleTo(alert));
    EXPECT_EQ(alert->text(), "Spacewren could not check for updates.");
    alert->close();

    // A new check that succeeds offers it again, and the button gets it.
    alert = UpdateCheckAlert::check(updater, &window);
    fake->end("0.3", std::nullopt);
    ASSERT_TRUE(alert->getUpdateButton()->isVisibleTo(alert));
    alert->getUpdateButton()->click();
    EXPECT_EQ(fake->opened.size(), 1U);
}

TEST_F(UpdateCheckAlertTest, TheSettingsRowSaysUpToDateOnlyOnceACheckHasAnswered) {
    UpdateSettings section(updater);
    EXPECT_EQ(section.foundLabel()->text(), "");
    section.checkNowButton()->click();
    fake->end(std::nullopt, std::nullopt);
    EXPECT_EQ(section.foundLabel()->text(), "Spacewren is up to date.");
    EXPECT_TRUE(section.foundLabel()->isVisibleTo(&section));
}

} // namespace
