/*
 * Tests how the alert and the settings row put an updater's state into words, and when they show
 * the button that gets an update. The first group drives a scripted updater: a check starts
 * through SoftwareUpdater, stays open until the test ends it, and the change handler then makes
 * the widgets read the new state. The second group runs the real FeedUpdater against a local HTTP
 * server that can hold a download part way, so that the states in between can be looked at. Both
 * groups collect the addresses to open in a vector instead of opening them.
 */
#include "Spacewren/Shell/UpdateCheckAlert.h"
#include "Spacewren/Pages/UpdateSettings.h"
#include "Spacewren/Updates/FeedUpdater.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include "Support/App/LocalHttpServer.h"
#include "Support/TempDir.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

// An updater whose check ends when the test says so, with what the test says it found.
class ScriptedUpdater : public Spacewren::Updater {
  public:
    // The opposite of what canCheckForUpdates() answers. checkForUpdates() sets it and end()
    // clears it, so a check stays under way for as long as a test likes.
    bool checking = false;
    int checksRun = 0;
    std::optional<std::string> version;
    std::optional<std::filesystem::path> file;
    std::optional<std::string> error;
    std::vector<QUrl> opened;
    // Filled by onCanCheckChange(). It must be registered before a check starts or ends, because
    // calling an empty std::function throws.
    std::function<void()> handler;

    bool canCheckForUpdates() const override { return !checking; }
    std::optional<Date> lastUpdateCheckDate() const override { return std::nullopt; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    bool automaticallyDownloadsUpdates() const override { return false; }
    void setAutomaticallyDownloadsUpdates(bool) override {}
    // Announces the change at once but leaves version and error as the last check left them; the
    // outcome comes later, through end().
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

    // Ends the check with the given outcome. All three fields are written before the handler runs,
    // since a listener reads them from inside that call and would otherwise see the old outcome or
    // a check still running.
    void end(std::optional<std::string> found, std::optional<std::string> failure) {
        version = std::move(found);
        error = std::move(failure);
        checking = false;
        handler();
    }
};

class UpdateCheckAlertTest : public testing::Test {
  protected:
    // A second way to the object that `updater` below owns, so that a test can script it. It must
    // be declared first, as the next member's initializer uses it, and it must not be deleted
    // here.
    ScriptedUpdater* fake = new ScriptedUpdater;
    SoftwareUpdater updater{std::unique_ptr<Spacewren::Updater>(fake)};
    // Declared after the updater so that it is destroyed before it: alerts left open are children
    // of this window and go while the updater they follow still exists.
    QWidget window;
};

// Runs one check per case on the same updater and window, and looks at the alert twice: while the
// check runs and after end(). An error decides the text, else a version does, else the answer is
// "up to date".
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
        // QPointer becomes null by itself when the alert is deleted, which is what lets the end of
        // the loop tell a deleted alert from a hidden one.
        QPointer<UpdateCheckAlert> alert = UpdateCheckAlert::check(updater, &window);
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(fake->checking) << "the alert started the check";
        EXPECT_EQ(alert->parentWidget(), &window);
        EXPECT_EQ(alert->text(), "Checking for updates…");
        // isVisibleTo() asks whether the button would show if the alert did, so the answer does
        // not depend on whether the alert itself is on the screen.
        EXPECT_FALSE(alert->getUpdateButton()->isVisibleTo(alert));

        fake->end(c.version, c.error);
        EXPECT_TRUE(alert->hasAnswered());
        EXPECT_EQ(alert->text(), c.text);
        EXPECT_EQ(alert->informativeText(), c.detail);
        EXPECT_EQ(alert->getUpdateButton()->isVisibleTo(alert), c.version.has_value());
        alert->close();
        // The closed alert is deleted through a posted event, and no event loop runs here to
        // deliver it. Sending those events by hand makes the deletion happen now, so that the next
        // case starts without the old alert.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alert, nullptr) << "a closed alert goes";
    }
}

// The offer has to follow the updater's state even after the alert has answered: it is withdrawn
// when the version goes and an error comes, and made again by the next good check.
TEST_F(UpdateCheckAlertTest, GetUpdateGoesWhenTheDownloadFailsItsVerification) {
    UpdateCheckAlert* alert = UpdateCheckAlert::check(updater, &window);
    fake->end("0.3", std::nullopt);
    ASSERT_TRUE(alert->getUpdateButton()->isVisibleTo(alert));
    // The automatic download ends after the check: it did not match, so nothing is offered any more.
    fake->version.reset();
    fake->error = "The downloaded update does not match the update feed, so it was removed.";
    // Called directly, because no check ends here: `checking` is already false, and only the
    // version and the error have changed since the alert last looked.
    fake->handler();
    EXPECT_FALSE(alert->getUpdateButton()->isVisibleTo(alert));
    EXPECT_EQ(alert->text(), "Spacewren could not check for updates.");
    alert->close();

    // A new check that succeeds offers it again, and the button gets it.
    alert = UpdateCheckAlert::check(updater, &window);
    fake->end("0.3", std::nullopt);
    ASSERT_TRUE(alert->getUpdateButton()->isVisibleTo(alert));
    // The click goes through SoftwareUpdater to the scripted getUpdate(), which adds one address
    // per call; a size of 1 therefore means that the button asked exactly once.
    alert->getUpdateButton()->click();
    EXPECT_EQ(fake->opened.size(), 1U);
}

// Before the first check the updater has neither a version nor an error, which is also how a check
// that found nothing looks. The row must tell the two apart, so it is empty first and filled after
// end().
TEST_F(UpdateCheckAlertTest, TheSettingsRowSaysUpToDateOnlyOnceACheckHasAnswered) {
    UpdateSettings section(updater);
    EXPECT_EQ(section.foundLabel()->text(), "");
    section.checkNowButton()->click();
    fake->end(std::nullopt, std::nullopt);
    EXPECT_EQ(section.foundLabel()->text(), "Spacewren is up to date.");
    EXPECT_TRUE(section.foundLabel()->isVisibleTo(&section));
}

// The alert over the real updater and the project's own feed server.
class UpdateCheckAlertFeedTest : public testing::Test {
  protected:
    TestSupport::TempDir dir;
    TestSupport::LocalHttpServer server;
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    std::vector<QUrl> opened;
    // 6000 bytes, so a download held after 1000 still has 5000 to come when the test looks at it.
    const QByteArray payload = QByteArray(6000, 'p');
    QWidget window;

    // Builds a new updater over the fixture's settings on each call. The opener refers to the
    // fixture, so the updater must not outlive it. The silence limit of 60 seconds is longer than
    // each 30-second wait below, which keeps a held download from being ended as stalled.
    std::unique_ptr<SoftwareUpdater> updater() {
        FeedUpdater::Options options;
        options.feed = server.url("/feed.xml");
        options.currentVersion = "0.2";
        options.downloads = dir / "Downloads";
        options.timeLimit = std::chrono::seconds(20);
        options.silenceLimit = std::chrono::seconds(60);
        options.openURL = [this](const QUrl& url) { opened.push_back(url); };
        return std::make_unique<SoftwareUpdater>(std::make_unique<FeedUpdater>(defaults, options));
    }

    // The feed states the payload's true length whatever digest it is given, so a wrong digest
    // alone makes the download fail. The answers are replaced whole, so a `heldAfter` has to be
    // set after this call.
    void serve(const QUrl& download, const QByteArray& digest) {
        server.answers["/feed.xml"] = TestSupport::LocalHttpServer::ok(
            TestSupport::releaseFeed("0.3", download, payload.size(), digest));
        server.answers["/update.tar.gz"] = TestSupport::LocalHttpServer::ok(payload);
    }

    static QByteArray sha256(const QByteArray& data) {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    }
};

// With automatic downloads off, the button has two jobs in turn: the first click downloads and
// verifies, and the second opens the folder. Nothing may be opened between the two, and a wrong
// digest must take the second away.
TEST_F(UpdateCheckAlertFeedTest, WithoutAutomaticDownloadsGetUpdateDownloadsFirstAndOpensOnlyAVerifiedFile) {
    const QString mismatch = "The downloaded update does not match the update feed, so it was removed.";
    // The wrong digest goes first: its file is removed, so the matching round finds the name free
    // and saves "update.tar.gz" itself. It also opens nothing, so `opened` is still empty when the
    // second round checks it.
    for (const bool matches : {false, true}) {
        SCOPED_TRACE(matches ? "matching" : "wrong digest");
        serve(server.url("/update.tar.gz"), matches ? sha256(payload) : sha256("other"));
        server.answers["/update.tar.gz"].heldAfter = 1000;
        auto shared = updater();
        QPointer<UpdateCheckAlert> alert = UpdateCheckAlert::check(*shared, &window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert->hasAnswered(); }, 30'000));
        EXPECT_EQ(alert->text(), "A new version of Spacewren is available.");
        EXPECT_EQ(alert->informativeText(), "Spacewren 0.3 is available.");
        ASSERT_TRUE(alert->getUpdateButton()->isVisibleTo(alert));

        alert->getUpdateButton()->click();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible()) << "the alert follows the download";
        // Once the server holds, the download can neither end nor go on until release(), so the
        // checks of the text and the button below do not race with it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.holding(); }, 30'000));
        EXPECT_TRUE(alert->informativeText().startsWith("Downloading Spacewren 0.3…"));
        EXPECT_FALSE(alert->getUpdateButton()->isVisibleTo(alert)) << "nothing to get while it runs";
        server.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shared->isDownloading(); }, 30'000));
        EXPECT_TRUE(opened.empty());
        if (!matches) {
            EXPECT_EQ(alert->text(), "Spacewren could not download the update.");
            EXPECT_EQ(alert->informativeText(), mismatch);
            EXPECT_FALSE(alert->getUpdateButton()->isVisibleTo(alert));
            alert->close();
            continue;
        }
        EXPECT_EQ(alert->informativeText(), "Spacewren 0.3 is in your Downloads folder as “update.tar.gz”, "
                                            "checked against the update feed.");
        ASSERT_TRUE(alert->getUpdateButton()->isVisibleTo(alert));
        alert->getUpdateButton()->click();
        ASSERT_EQ(opened.size(), 1U);
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString((dir / "Downloads").string())));
        // The alert may already be deleted or merely hidden; both count as done, so the pointer is
        // tested before it is used.
        EXPECT_FALSE(alert && alert->isVisible()) << "done once the file is shown";
    }
}

// With automatic downloads on, the check's answer already finds a download running. The alert must
// show its progress without the button, and then turn to the failure by itself when the digest
// does not match.
TEST_F(UpdateCheckAlertFeedTest, AnAutomaticDownloadIsNotOfferedUntilVerifiedAndAFailureIsSaid) {
    defaults.set("updaterDownloadsAutomatically", true);
    serve(server.url("/update.tar.gz"), sha256("other"));
    server.answers["/update.tar.gz"].heldAfter = 1000;
    auto shared = updater();
    UpdateCheckAlert* alert = UpdateCheckAlert::check(*shared, &window);
    // Both conditions are needed: the alert can answer before the first bytes are sent, and the
    // text is to be read while the download is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert->hasAnswered() && server.holding(); }, 30'000));
    EXPECT_TRUE(alert->informativeText().startsWith("Downloading Spacewren 0.3…"));
    EXPECT_FALSE(alert->getUpdateButton()->isVisibleTo(alert));
    server.release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return alert->text() == QString("Spacewren could not download the update."); }, 30'000));
    EXPECT_EQ(alert->informativeText(),
              "The downloaded update does not match the update feed, so it was removed.");
    EXPECT_FALSE(alert->getUpdateButton()->isVisibleTo(alert));
    EXPECT_TRUE(opened.empty());
    alert->close();
}

// Two things are told at once here: a failed check and a download still running from the check
// before. The alert shows the error on the first line and the progress on the second, and the
// verified file later replaces both.
TEST_F(UpdateCheckAlertFeedTest, ACheckThatFailsDuringADownloadSaysSoBesideTheDownloadsVersion) {
    defaults.set("updaterDownloadsAutomatically", true);
    serve(server.url("/update.tar.gz"), sha256(payload));
    server.answers["/update.tar.gz"].heldAfter = 1000;
    auto shared = updater();
    UpdateCheckAlert* alert = UpdateCheckAlert::check(*shared, &window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert->hasAnswered() && server.holding(); }, 30'000));

    server.answers["/feed.xml"] = {500, "broken", {}, false, -1};
    shared->checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shared->canCheckForUpdates(); }, 30'000));
    ASSERT_TRUE(shared->isDownloading());
    EXPECT_EQ(alert->text(), "Spacewren could not check for updates.");
    EXPECT_TRUE(alert->informativeText().startsWith("The update server answered with an error (500).\n"
                                                    "Downloading Spacewren 0.3…"))
        << alert->informativeText().toStdString();
    EXPECT_FALSE(alert->getUpdateButton()->isVisibleTo(alert));
    // Made only now, after the signals of both checks have passed, so it must take its text from
    // the updater's present state to agree with the alert.
    UpdateSettings section(*shared);
    EXPECT_EQ(section.foundLabel()->text(), alert->informativeText());

    server.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shared->isDownloading(); }, 30'000));
    EXPECT_EQ(alert->informativeText(), "Spacewren 0.3 is in your Downloads folder as “update.tar.gz”, "
                                        "checked against the update feed.");
    alert->close();
}

TEST_F(UpdateCheckAlertFeedTest, AnAddressThatIsNotSecureOffersNothing) {
    // One address is plain HTTP to another host, the other a local file. Plain HTTP alone is not
    // the reason for the refusal, since the tests above download over it from this computer.
    for (const QUrl& address : {QUrl("http://192.0.2.1/update.tar.gz"), QUrl("file:///etc/passwd")}) {
        SCOPED_TRACE(address.toString().toStdString());
        serve(address, sha256(payload));
        auto shared = updater();
        UpdateCheckAlert* alert = UpdateCheckAlert::check(*shared, &window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert->hasAnswered(); }, 30'000));
        EXPECT_EQ(alert->informativeText(), "The update's download address is not secure.");
        EXPECT_FALSE(alert->getUpdateButton()->isVisibleTo(alert));
        alert->close();
    }
    EXPECT_TRUE(opened.empty());
}

} // namespace
