/*
 * Tests FeedUpdater from the feed request to the published file, mostly against a local HTTP
 * server whose answers each test scripts. A test fills the fixture's fields, makes an updater from
 * them, starts a check, waits in the Qt event loop, and then compares the updater's state, the
 * requests made and the Downloads folder's content. Hooks called before publishing and before
 * reading a saved copy let tests change files or block at those moments. Other tests use a raw
 * socket server that never stops sending, or a separate application that is ended from outside.
 */
#include "Spacewren/Updates/FeedUpdater.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include "Support/App/LocalHttpServer.h"
#include "Support/App/VirtualDisplay.h"
#include "Support/TempDir.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Spacewren;

namespace {

using TestSupport::LocalHttpServer;

// Hexadecimal digits in lower case, the form in which the tests write a digest into the feed.
QByteArray sha256(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Length and digest are taken as given and not worked out from a file, so a test can make the feed
// disagree with what the server sends.
QByteArray feedOf(const QString& version, const QUrl& download, qint64 length, const QByteArray& digest) {
    return TestSupport::releaseFeed(version, download, length, digest);
}

// `data` compressed by the system's gzip.
QByteArray gzipped(const QByteArray& data) {
    QProcess gzip;
    gzip.start("gzip", {"-9", "-c"});
    gzip.write(data);
    // Ends gzip's input. Without it gzip would go on waiting for more data, and the wait below
    // would run into its time limit.
    gzip.closeWriteChannel();
    EXPECT_TRUE(gzip.waitForFinished(120'000));
    return gzip.readAllStandardOutput();
}

// The change time (ctime) is set by the system on each change of the file and cannot be put back
// with utimensat(), unlike the modification time. lstat() looks at the entry itself and does not
// follow a link.
struct timespec changeTimeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    return status.st_ctim;
}

class FeedUpdaterTest : public testing::Test {
  protected:
    TestSupport::TempDir dir;
    LocalHttpServer server;
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    // The updater's clock. The `now` option reads this field on each call, so assigning to it
    // moves time for an updater that already exists.
    Wrenbase::Date now = std::chrono::system_clock::now();
    std::vector<QUrl> opened;
    const QByteArray payload = QByteArray(5000, 'p');
    // This and the limits and hooks below are copied into the options by updater(), so a test has
    // to set them before it makes the updater; later changes do not reach it.
    int maximumRedirects = 3;
    // Ends a download that receives nothing for this long. It is separate from `timeLimit`, which
    // the slow feed runs into.
    std::chrono::milliseconds silence{3000};
    std::chrono::milliseconds timeLimit{1500};
    // Where the feed is; the test's server when empty.
    QUrl feed;
    std::function<void(const std::filesystem::path&)> beforePublish;
    std::function<void(const std::filesystem::path&)> beforeReading;
    // Someone else on this computer (the tests run as root, so files can be given to them).
    static constexpr uid_t otherUser = 4242;

    // Makes an updater over the fixture's shared settings, so a second one made in the same test
    // finds the last check and the choices the first one stored. The callbacks refer to the
    // fixture, which therefore has to outlive the updater.
    std::unique_ptr<FeedUpdater> updater(const QByteArray& feedPath = "/feed.xml") {
        FeedUpdater::Options options;
        options.feed = feed.isEmpty() ? server.url(feedPath) : feed;
        options.currentVersion = "0.2";
        options.downloads = dir / "Downloads";
        options.now = [this] { return now; };
        options.timeLimit = timeLimit;
        options.silenceLimit = silence;
        options.maximumRedirects = maximumRedirects;
        // 65536 bytes. The oversized feed, the decompression bombs and the endless feed below are
        // all measured against this number.
        options.maximumFeedBytes = 64 * 1024;
        options.openURL = [this](const QUrl& url) { opened.push_back(url); };
        options.beforePublish = beforePublish;
        options.beforeReading = beforeReading;
        return std::make_unique<FeedUpdater>(defaults, options);
    }

    // The file's path carries the version, for example "/spacewren-0.3.tar.gz", so requests for
    // different releases can be counted apart. The feed states the payload's real length. Both
    // answers are replaced whole, which also takes back an earlier error or `heldAfter`.
    void serveRelease(const QString& version, const QByteArray& digest) {
        server.answers["/feed.xml"] = LocalHttpServer::ok(feedOf(
            version, server.url("/spacewren-" + version.toLatin1() + ".tar.gz"), payload.size(), digest));
        server.answers["/spacewren-" + version.toLatin1() + ".tar.gz"] = LocalHttpServer::ok(payload);
    }

    // An updater that found release 0.3, downloaded it by itself and verified it.
    void downloadRelease(std::unique_ptr<FeedUpdater>& checker) {
        // The choice has to be stored before the check, as it is the check that starts the
        // download. A failed ASSERT below leaves just this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        defaults.set("updaterDownloadsAutomatically", true);
        serveRelease("0.3", sha256(payload));
        checker = updater();
        checkAndWait(*checker);
        ASSERT_EQ(checker->downloadedFile(), dir / "Downloads" / "spacewren-0.3.tar.gz");
    }

    // Checks and waits for the check (and a download it starts) to end.
    static void checkAndWait(FeedUpdater& updater) {
        // Both flags are asked together in the wait below: waiting for the check alone would
        // return while the download it had started was still running.
        updater.checkForUpdates();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !updater.isChecking() && !updater.isDownloading(); }, 30'000));
    }
};

// Versions are compared number by number against the current 0.2: 0.10 is newer because 10 is more
// than 2, although it sorts earlier as text, and 0.1.9 is older because 1 is less than 2, whatever
// follows.
TEST_F(FeedUpdaterTest, ANewerSameOrOlderReleaseIsFoundOnlyWhenNewer) {
    for (const auto& [version, found] : std::vector<std::pair<QString, bool>>{
             {"0.3", true}, {"0.2", false}, {"0.1.9", false}, {"0.10", true}}) {
        SCOPED_TRACE(version.toStdString());
        serveRelease(version, sha256(payload));
        auto checker = updater();
        EXPECT_TRUE(checker->canCheckForUpdates());
        checkAndWait(*checker);
        EXPECT_EQ(checker->lastError(), std::nullopt);
        // A check that finds nothing newer still counts as a check, so the date is expected for
        // all four versions.
        EXPECT_EQ(checker->lastUpdateCheckDate(), now);
        EXPECT_EQ(checker->availableVersion().has_value(), found);
        EXPECT_FALSE(std::filesystem::exists(dir / "Downloads")) << "automatic downloads are off";
        if (found) {
            EXPECT_EQ(*checker->availableVersion(), version.toStdString());
            // Without automatic downloads the button downloads it first; only the verified file is opened.
            checker->getUpdate();
            EXPECT_TRUE(checker->isDownloading());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isDownloading(); }, 30'000));
            EXPECT_TRUE(opened.empty());
            const auto saved = dir / "Downloads" / ("spacewren-" + version.toStdString() + ".tar.gz");
            EXPECT_EQ(checker->downloadedFile(), saved);
            EXPECT_EQ(checker->downloadedVersion(), version.toStdString());
            // The same call does something else this time: with a verified file in place it opens
            // the folder and does not download.
            checker->getUpdate();
            ASSERT_EQ(opened.size(), 1U);
            EXPECT_EQ(opened.back(),
                      QUrl::fromLocalFile(QString::fromStdString((dir / "Downloads").string())));
            opened.clear();
            // The next version's round expects no Downloads folder after its check, so the one
            // made by this download has to go.
            std::filesystem::remove_all(dir / "Downloads");
        }
    }
}

// The case where everything matches: the file is published under its own name with the payload's
// content, and getUpdate() opens the folder it lies in. The ways it can fail to match have their
// own test below.
TEST_F(FeedUpdaterTest, AnAutomaticDownloadIsKeptOnlyWhenLengthAndDigestMatch) {
    defaults.set("updaterDownloadsAutomatically", true);
    serveRelease("0.3", sha256(payload));
    auto checker = updater();
    checkAndWait(*checker);
    // The updater's error is added to the failure message, since an empty result alone would not
    // say why nothing was kept.
    ASSERT_TRUE(checker->downloadedFile().has_value()) << checker->lastError().value_or("");
    EXPECT_EQ(*checker->downloadedFile(), dir / "Downloads" / "spacewren-0.3.tar.gz");
    EXPECT_EQ(TestSupport::readFile(*checker->downloadedFile()), payload.toStdString());
    checker->getUpdate();
    EXPECT_EQ(opened.back(), QUrl::fromLocalFile(QString::fromStdString((dir / "Downloads").string())));
}

// What each entry of `folder` is: a file's content, a link's target, or its kind.
std::map<std::string, std::string> entriesOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // symlink_status() does not follow links, so a link is listed as a link. It also means
        // that no FIFO is opened for reading, which would block until someone wrote to it.
        switch (entry.symlink_status().type()) {
        case std::filesystem::file_type::regular:
            entries[name] = "file " + TestSupport::readFile(entry.path());
            break;
        case std::filesystem::file_type::symlink:
            entries[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
            break;
        case std::filesystem::file_type::fifo:
            entries[name] = "fifo";
            break;
        case std::filesystem::file_type::directory:
            entries[name] = "folder";
            break;
        default:
            entries[name] = "other";
        }
    }
    return entries;
}

// Places something under the release's name, starts a new updater and compares the folder before
// and after. A regular file of the user's own with the right content is offered without a
// download; anything else keeps its name and content, and the release goes to the next free name,
// "spacewren-0.3 2.tar.gz".
TEST_F(FeedUpdaterTest, AVerifiedCopyAnEarlierRunLeftIsOfferedAndAnythingElseOfItsNamesIsLeftAlone) {
    serveRelease("0.3", sha256(payload));
    const auto downloads = dir / "Downloads";
    const auto first = downloads / "spacewren-0.3.tar.gz";
    const auto second = downloads / "spacewren-0.3 2.tar.gz";
    const auto elsewhere = dir / "elsewhere.tar.gz";
    const std::string release = payload.toStdString();
    TestSupport::writeFile(elsewhere, release);
    struct Case {
        const char* name;
        // Else the check only finds it, and "Get Update" gets it.
        bool automatic;
        // What lies in the Downloads folder when the updater starts.
        std::function<void()> place;
        std::filesystem::path offered;
        bool downloaded;
    };
    // Where the content is wrong it has the payload's length, 5000 bytes, so the size alone cannot
    // tell it from the release and the digest has to. The copies that are linked to or owned by
    // another user have the right content and are passed over for what they are.
    for (const Case& c : std::vector<Case>{
             {"a verified copy, with automatic downloads", true,
              [&] { TestSupport::writeFile(first, release); }, first, false},
             {"a verified copy, with Get Update", false, [&] { TestSupport::writeFile(first, release); },
              first, false},
             {"a verified copy after a user's file of its name", true,
              [&] {
                  TestSupport::writeFile(first, "someone else's");
                  TestSupport::writeFile(second, release);
              },
              second, false},
             {"other content of the same length", true,
              [&] { TestSupport::writeFile(first, std::string(release.size(), 'q')); }, second, true},
             {"other content of the same length, with Get Update", false,
              [&] { TestSupport::writeFile(first, std::string(release.size(), 'q')); }, second, true},
             // Whoever owns it could rewrite it after it was offered.
             {"another user's verified copy", true,
              [&] {
                  TestSupport::writeFile(first, release);
                  ASSERT_EQ(::chown(first.c_str(), otherUser, otherUser), 0) << "needs root";
              },
              second, true},
             {"a symbolic link to a verified copy", true,
              [&] { std::filesystem::create_symlink(elsewhere, first); }, second, true},
             {"a FIFO", true, [&] { ASSERT_EQ(::mkfifo(first.c_str(), 0600), 0); }, second, true},
             {"a folder", true, [&] { std::filesystem::create_directory(first); }, second, true},
         }) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(downloads);
        std::filesystem::create_directories(downloads);
        c.place();
        // Taken after place() and before the updater exists, so any later difference is the
        // updater's doing.
        const auto before = entriesOf(downloads);
        defaults.set("updaterDownloadsAutomatically", c.automatic);
        server.requested.clear();
        opened.clear();
        // A new updater, as after a restart: it knows nothing of what an earlier one verified.
        auto checker = updater();
        checkAndWait(*checker);
        // The check alone does not look for a saved copy in this mode: nothing is offered until
        // getUpdate() is called, which then either finds the copy or downloads the release.
        if (!c.automatic) {
            EXPECT_EQ(checker->downloadedFile(), std::nullopt);
            checker->getUpdate();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isDownloading(); }, 30'000));
            EXPECT_TRUE(opened.empty()) << "the folder is opened only once the file is verified";
        }
        EXPECT_EQ(checker->lastError(), std::nullopt);
        EXPECT_EQ(checker->downloadedFile(), c.offered);
        EXPECT_EQ(checker->downloadedVersion(), "0.3");
        // Zero requests for the file prove that the copy on disk was used; a download that
        // happened to produce the same folder would be counted here.
        EXPECT_EQ(std::count(server.requested.begin(), server.requested.end(), "/spacewren-0.3.tar.gz"),
                  c.downloaded ? 1 : 0);
        auto expected = before;
        // Adds the published file where there was a download. Where a copy was already there the
        // entry is written with the value it has, so the comparison then demands an unchanged
        // folder.
        expected[c.offered.filename().string()] = "file " + release;
        EXPECT_EQ(entriesOf(downloads), expected) << "what was there stays as it was";
        // The target of the symbolic link must not have been written through the link.
        EXPECT_EQ(TestSupport::readFile(elsewhere), release);
        checker->getUpdate();
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(downloads.string()))});
    }
}

// Each case breaks the match in one way and must leave the same error, no offer and an empty
// folder. The server always has 5000 bytes to send; the feed says 5000, 6000 or 4000.
TEST_F(FeedUpdaterTest, ADownloadThatDoesNotMatchTheFeedIsRemoved) {
    defaults.set("updaterDownloadsAutomatically", true);
    struct Case {
        const char* name;
        QByteArray digest;
        qint64 length;
        // The server sends this much and holds the rest: what ends the download comes before it.
        qsizetype heldAfter = -1;
    };
    // The two "longer" cases give the digest of the first 4000 bytes, so a download that was
    // simply cut at the stated length would pass the digest. In the held case the server stops
    // after 1000 bytes, so only the announced length can end it; waiting for more would end in the
    // error for a stalled download.
    for (const Case& c : std::vector<Case>{
             {"wrong digest", sha256("other"), 5000},
             {"shorter than the feed says", sha256(payload), 6000},
             {"longer than the feed says", sha256(payload.left(4000)), 4000},
             {"announced longer than the feed says, then held", sha256(payload.left(4000)), 4000, 1000}}) {
        SCOPED_TRACE(c.name);
        server.answers["/feed.xml"] =
            LocalHttpServer::ok(feedOf("0.3", server.url("/update.tar.gz"), c.length, c.digest));
        server.answers["/update.tar.gz"] = LocalHttpServer::ok(payload);
        server.answers["/update.tar.gz"].heldAfter = c.heldAfter;
        auto checker = updater();
        checkAndWait(*checker);
        // Lets the server finish an answer it still holds, so that none is left waiting when the
        // next case sets up its own.
        server.release();
        EXPECT_EQ(checker->availableVersion(), std::nullopt) << "a download that failed is not offered";
        EXPECT_EQ(checker->downloadedFile(), std::nullopt);
        EXPECT_EQ(checker->lastError(),
                  "The downloaded update does not match the update feed, so it was removed.");
        EXPECT_TRUE(TestSupport::namesIn(dir / "Downloads").empty());
    }
}

// Each path makes the check fail in a different way. None of the failures may store a check date
// or offer a version, and after each of them another check must be possible.
TEST_F(FeedUpdaterTest, BadFeedsAreClearErrorsAndRecordNoCheck) {
    server.answers["/malformed"] = LocalHttpServer::ok("<rss><channel><item>");
    server.answers["/oversized"] =
        LocalHttpServer::ok(feedOf("0.3", server.url("/x"), 1, sha256("x")) + QByteArray(70 * 1024, ' '));
    // Accepts the request and sends nothing, so the fixture's time limit of 1.5 seconds ends the
    // check.
    server.answers["/slow"] = {200, {}, {}, true};
    // Redirects to itself, so only the limit of three redirects can end it.
    server.answers["/loop"] = {302, {}, "/loop", false};
    server.answers["/gone"] = {404, "missing", {}, false};
    server.answers["/elsewhere"] = {302, {}, "http://192.0.2.1/feed.xml", false};
    server.answers["/local"] = {302, {}, "file:///etc/passwd", false};
    struct Case {
        QByteArray path;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {"/malformed", "The update feed is malformed."},
             {"/oversized", "The update feed is too large."},
             {"/slow", "The update server did not answer in time."},
             {"/loop", "The update server redirects too often."},
             {"/gone", "The update server answered with an error (404)."},
             {"/elsewhere", "The update server redirected to an address that is not secure."},
             {"/local",
              "The update server redirected to a file on this computer; that redirect was refused."},
         }) {
        SCOPED_TRACE(c.path.toStdString());
        auto checker = updater(c.path);
        checkAndWait(*checker);
        EXPECT_EQ(checker->lastError(), c.error);
        EXPECT_EQ(checker->availableVersion(), std::nullopt);
        EXPECT_EQ(checker->lastUpdateCheckDate(), std::nullopt);
        EXPECT_TRUE(checker->canCheckForUpdates());
    }
}

// Moves the fixture's clock instead of waiting. The release served is the current version, 0.2, so
// every request counted here is one for the feed, and the number of requests is the number of
// checks.
TEST_F(FeedUpdaterTest, AutomaticChecksRunOnceADay) {
    serveRelease("0.2", sha256(payload));
    auto checker = updater();
    QTest::qWait(50); // the start-up look
    EXPECT_TRUE(server.requested.empty()) << "automatic checks are off";

    checker->setAutomaticallyChecksForUpdates(true);
    checker->checkIfDue(); // never checked
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isChecking(); }, 30'000));
    EXPECT_EQ(server.requested.size(), 1u);

    // A fixed starting point: `now` changes in the loop, and both times are counted from the first
    // check. After 23 hours the count stays at 1, and after exactly 24 hours it becomes 2, so a
    // full day is already enough.
    const Wrenbase::Date checked = now;
    for (const auto& [later, checks] : std::vector<std::pair<std::chrono::hours, std::size_t>>{
             {std::chrono::hours(23), 1}, {std::chrono::hours(24), 2}}) {
        now = checked + later;
        checker->checkIfDue();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isChecking(); }, 30'000));
        EXPECT_EQ(server.requested.size(), checks);
    }
}

// The feed's address is plain HTTP to a host that is not this computer. The call to
// checkForUpdates() must do nothing, even for a caller that did not ask canCheckForUpdates()
// first.
TEST_F(FeedUpdaterTest, AFeedThatIsNotSecureCannotBeChecked) {
    FeedUpdater::Options options;
    options.feed = QUrl("http://example.org/feed.xml");
    FeedUpdater checker(defaults, options);
    EXPECT_FALSE(checker.canCheckForUpdates());
    checker.checkForUpdates();
    EXPECT_FALSE(checker.isChecking());
}

// Looks at the layer the user interface uses: SoftwareUpdater owns the updater and turns its
// changes into signals. The spies are connected before the check so that the change at its start
// is counted too.
TEST_F(FeedUpdaterTest, TheApplicationsUpdaterFollowsTheCheckAndTellsOfANewVersion) {
    serveRelease("0.3", sha256(payload));
    SoftwareUpdater shared(updater());
    EXPECT_TRUE(shared.hasFeed());
    EXPECT_TRUE(shared.canCheckForUpdates());
    QSignalSpy found(&shared, &SoftwareUpdater::updateFound);
    QSignalSpy canCheck(&shared, &SoftwareUpdater::canCheckForUpdatesChanged);
    shared.checkForUpdates();
    EXPECT_FALSE(shared.canCheckForUpdates()) << "no second check while one runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.size() == 1; }, 30'000));
    EXPECT_EQ(found[0][0].toString(), "0.3");
    EXPECT_EQ(shared.availableVersion(), "0.3");
    EXPECT_EQ(shared.lastCheck(), now);
    EXPECT_TRUE(shared.canCheckForUpdates());
    // One change when the check begins and canCheckForUpdates() becomes false, and one when it
    // ends and it becomes true again.
    EXPECT_EQ(canCheck.size(), 2);
    // The same version found again is not told twice.
    shared.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shared.canCheckForUpdates(); }, 30'000));
    EXPECT_EQ(found.size(), 1);
}

// The limit is five redirects. With five hops the updater asks for the five steps and then the
// feed, six requests in all; with six hops it asks for six steps and refuses the last redirect, so
// the feed is never requested. Both must hold whether each hop uses a new connection or the same
// one.
TEST_F(FeedUpdaterTest, RedirectsAreCountedOncePerHopWhetherTheServerClosesOrKeepsConnections) {
    maximumRedirects = 5;
    serveRelease("0.2", sha256(payload));
    for (const bool keepAlive : {false, true}) {
        server.keepAlive = keepAlive;
        for (const int hops : {5, 6}) {
            SCOPED_TRACE(testing::Message() << (keepAlive ? "kept alive, " : "closed, ") << hops << " hops");
            // /h<hops>-1 -> /h<hops>-2 -> ... -> /feed.xml
            std::vector<QByteArray> chain;
            for (int i = 1; i <= hops; ++i) {
                chain.push_back("/h" + QByteArray::number(hops) + "-" + QByteArray::number(i));
            }
            // Each step points to the next and the last one to the feed. The names contain the
            // number of hops, so the chains of the two lengths share no answers.
            for (std::size_t i = 0; i < chain.size(); ++i) {
                server.answers[chain[i]] = {
                    302, {}, i + 1 < chain.size() ? chain[i + 1] : "/feed.xml", false};
            }
            server.requested.clear();
            auto checker = updater(chain.front());
            checkAndWait(*checker);
            std::vector<QByteArray> expected = chain;
            if (hops <= 5) {
                EXPECT_EQ(checker->lastError(), std::nullopt);
                EXPECT_EQ(checker->lastUpdateCheckDate(), now);
                expected.push_back("/feed.xml");
            } else {
                EXPECT_EQ(checker->lastError(), "The update server redirects too often.");
            }
            // Compares order as well as number, so a hop fetched twice or left out shows here even
            // when the check's result is right.
            EXPECT_EQ(server.requested, expected) << "each hop is fetched once";
        }
    }
}

// The name comes from the address in the feed, so it may contain anything. Control characters are
// dropped, just the part after the last slash counts even when the slash is escaped, and a name
// with nothing left becomes "Spacewren-" with the version.
TEST_F(FeedUpdaterTest, ADownloadNameIsSavedAsOnePlainFileName) {
    defaults.set("updaterDownloadsAutomatically", true);
    struct Case {
        QByteArray path;
        std::string saved;
    };
    // In the first case the escaped zero byte is dropped, which gives "spacewren.tar.gz"; that
    // file exists already, so the release is saved as "spacewren 2.tar.gz".
    for (const Case& c : std::vector<Case>{
             // A file of the clean name is already there, so the search for a free name runs too.
             {"/spacewren%00.tar.gz", "spacewren 2.tar.gz"},
             {"/spacewren%0A0.3.tar.gz", "spacewren0.3.tar.gz"},
             {"/..%2F..%2Fspacewren-b.tar.gz", "spacewren-b.tar.gz"},
             {"/%0A%00", "Spacewren-0.3"},
         }) {
        SCOPED_TRACE(c.path.toStdString());
        std::filesystem::remove_all(dir / "Downloads");
        std::filesystem::create_directories(dir / "Downloads");
        TestSupport::writeFile(dir / "Downloads" / "spacewren.tar.gz", "earlier");
        // fromEncoded() keeps the percent escapes as written, so the request carries the same path
        // under which the answer is stored below.
        const QUrl address =
            QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(server.url("/").port()) + c.path);
        server.answers["/feed.xml"] =
            LocalHttpServer::ok(feedOf("0.3", address, payload.size(), sha256(payload)));
        server.answers[c.path] = LocalHttpServer::ok(payload);
        auto checker = updater();
        checkAndWait(*checker);
        ASSERT_TRUE(checker->downloadedFile().has_value()) << checker->lastError().value_or("");
        EXPECT_EQ(*checker->downloadedFile(), dir / "Downloads" / c.saved);
        EXPECT_EQ(TestSupport::readFile(dir / "Downloads" / c.saved), payload.toStdString());
    }
    // 300 letters and the 7 characters of ".tar.gz" make 307 bytes, and the result has to be 200.
    // The limit is measured in UTF-8 bytes and not in characters, as file systems count names in
    // bytes.
    const QString longName = QString(300, QLatin1Char('a')) + QStringLiteral(".tar.gz");
    EXPECT_EQ(FeedUpdater::downloadName(QUrl("https://example.org/" + longName), "0.3").toUtf8().size(), 200);
}

// The check succeeds and the download it starts fails, which must withdraw the version. A later
// check with the right digest offers the release again and clears the error.
TEST_F(FeedUpdaterTest, AFailedVerificationOffersNoUpdateUntilACheckSucceeds) {
    defaults.set("updaterDownloadsAutomatically", true);
    server.answers["/feed.xml"] =
        LocalHttpServer::ok(feedOf("0.3", server.url("/update.tar.gz"), payload.size(), sha256("other")));
    server.answers["/update.tar.gz"] = LocalHttpServer::ok(payload);
    SoftwareUpdater shared(updater());
    QSignalSpy ended(&shared, &SoftwareUpdater::checkEnded);
    shared.checkForUpdates();
    // Waits for the error and not for the end of the check: the check itself ends well, and the
    // error comes only with the download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shared.lastError().isEmpty(); }, 30'000));
    EXPECT_EQ(shared.availableVersion(), "");
    opened.clear();
    shared.getUpdate();
    EXPECT_TRUE(opened.empty()) << "the unverified download is not offered";

    serveRelease("0.3", sha256(payload));
    shared.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shared.downloadedFile().isEmpty(); }, 30'000));
    EXPECT_EQ(shared.availableVersion(), "0.3");
    EXPECT_EQ(shared.lastError(), "");
    // One for each check. The download that failed in between does not count as the end of a
    // check.
    EXPECT_EQ(ended.size(), 2);
}

// The same wrong digest, but with the download started by hand. The version is offered after the
// check, because the feed alone cannot show that the file is wrong, and it is withdrawn once the
// file has been read.
TEST_F(FeedUpdaterTest, WithAutomaticDownloadsOffAWrongDigestOffersNothingToOpen) {
    server.answers["/feed.xml"] =
        LocalHttpServer::ok(feedOf("0.3", server.url("/update.tar.gz"), payload.size(), sha256("other")));
    server.answers["/update.tar.gz"] = LocalHttpServer::ok(payload);
    auto checker = updater();
    checkAndWait(*checker);
    ASSERT_EQ(checker->availableVersion(), "0.3");
    checker->getUpdate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isDownloading(); }, 30'000));
    EXPECT_EQ(checker->lastError(),
              "The downloaded update does not match the update feed, so it was removed.");
    // Tells a failed download from a failed check, which the error's text alone would not do for a
    // caller.
    EXPECT_TRUE(checker->lastErrorIsDownload());
    EXPECT_EQ(checker->availableVersion(), std::nullopt);
    // With the offer withdrawn, a second call must neither open the folder nor try the same
    // download again.
    checker->getUpdate();
    EXPECT_TRUE(opened.empty()) << "nothing unverified is opened";
    EXPECT_FALSE(checker->isDownloading());
    EXPECT_TRUE(TestSupport::namesIn(dir / "Downloads").empty());
}

// The address is judged when the feed is read, before any download and whatever the automatic
// setting says. The FTP address points to this computer and is refused all the same, so being
// local is not enough.
TEST_F(FeedUpdaterTest, ADownloadAddressThatIsNotSecureOffersNothing) {
    for (const bool automatic : {false, true}) {
        defaults.set("updaterDownloadsAutomatically", automatic);
        for (const QUrl& address : {QUrl("http://192.0.2.1/spacewren-0.3.tar.gz"), QUrl("file:///etc/passwd"),
                                    QUrl("ftp://127.0.0.1/spacewren-0.3.tar.gz")}) {
            SCOPED_TRACE(address.toString().toStdString() + (automatic ? ", automatic" : ""));
            server.answers["/feed.xml"] =
                LocalHttpServer::ok(feedOf("0.3", address, payload.size(), sha256(payload)));
            server.requested.clear();
            auto checker = updater();
            checkAndWait(*checker);
            EXPECT_EQ(checker->lastError(), "The update's download address is not secure.");
            EXPECT_EQ(checker->availableVersion(), std::nullopt);
            checker->getUpdate();
            EXPECT_FALSE(checker->isDownloading());
            EXPECT_TRUE(opened.empty());
            // The feed is the only thing asked for, which shows that the address was refused
            // without being tried. The next line shows that not even the folder was made.
            EXPECT_EQ(server.requested, std::vector<QByteArray>{"/feed.xml"});
            EXPECT_FALSE(std::filesystem::exists(dir / "Downloads"));
        }
    }
}

// The updater writes to a working name and publishes from there. A part left by a run that ended
// is taken over; a file that belongs to someone else, is reached by a second name, is no regular
// file or is locked stays as it is, and the next working name is used.
TEST_F(FeedUpdaterTest, FilesOfTheSameNameInTheDownloadsFolderStayAsTheyWereUnlessALeftPartOfItsOwn) {
    defaults.set("updaterDownloadsAutomatically", true);
    const auto downloads = dir / "Downloads";
    const std::string part = "spacewren-0.3.tar.gz.spacewren-download";
    // The number comes before the suffix here, unlike in a published name, so every working name
    // still ends in ".spacewren-download".
    const std::string nextPart = "spacewren-0.3.tar.gz 2.spacewren-download";
    const auto elsewhere = dir / "elsewhere";
    // A browser's download in progress: never the updater's, whatever happens to the working name.
    const std::string browsers = "spacewren-0.3.tar.gz.part";
    // The descriptor that keeps the lock in the last case, or -1 where there is none. The lock
    // lasts as long as it is open.
    int holder = -1;
    struct Case {
        const char* name;
        // What lies at the updater's working name when it starts.
        std::function<void()> place;
        // Taken again as a part of its own, else left as it is and the next name taken.
        bool reclaimed;
    };
    // The symbolic link and the hard link both lead to `elsewhere`: emptying or writing the
    // working name would destroy that file, which is why its content is checked after each case.
    for (const Case& c : std::vector<Case>{
             {"a part a crash left", [&] { TestSupport::writeFile(downloads / part, "left by a crash"); },
              true},
             {"another user's file",
              [&] {
                  TestSupport::writeFile(downloads / part, "not the updater's");
                  ASSERT_EQ(::chown((downloads / part).c_str(), otherUser, otherUser), 0) << "needs root";
              },
              false},
             {"a symbolic link", [&] { std::filesystem::create_symlink(elsewhere, downloads / part); },
              false},
             {"a second name of another file",
              [&] { std::filesystem::create_hard_link(elsewhere, downloads / part); }, false},
             {"a FIFO", [&] { ASSERT_EQ(::mkfifo((downloads / part).c_str(), 0600), 0); }, false},
             {"a part another download is writing",
              [&] {
                  TestSupport::writeFile(downloads / part, "being written");
                  // A flock() lock belongs to the open file and not to the process, so it keeps
                  // out the updater in this same process as it would another one. Opening for
                  // reading is enough to take an exclusive lock.
                  holder = ::open((downloads / part).c_str(), O_RDONLY | O_CLOEXEC);
                  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
              },
              false},
         }) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(downloads);
        std::filesystem::create_directories(downloads);
        TestSupport::writeFile(elsewhere, "elsewhere");
        TestSupport::writeFile(downloads / browsers, "a browser is still writing this");
        c.place();
        auto before = entriesOf(downloads);
        std::vector<std::string> written;
        // Notes each working name from which a file is about to be published. It is set before the
        // updaters are made, as each takes its copy of the hook at that point.
        beforePublish = [&](const std::filesystem::path& path) {
            written.push_back(path.filename().string());
        };
        // The wrong digest comes first, so its failed download has to remove its own part without
        // touching what was placed there. The second download then publishes.
        for (const QByteArray& digest : {sha256("other"), sha256(payload)}) {
            serveRelease("0.3", digest);
            auto checker = updater();
            checkAndWait(*checker);
            EXPECT_EQ(checker->downloadedFile().has_value(), digest == sha256(payload));
        }
        // One entry for two downloads: the one with the wrong digest never gets as far as
        // publishing.
        EXPECT_EQ(written, std::vector<std::string>{c.reclaimed ? part : nextPart});
        auto expected = before;
        if (c.reclaimed) {
            // A part that was taken over was written again and then published, so its old name is
            // gone as well.
            expected.erase(part);
        }
        expected["spacewren-0.3.tar.gz"] = "file " + payload.toStdString();
        EXPECT_EQ(entriesOf(downloads), expected) << "nothing else of the updater is left";
        EXPECT_EQ(TestSupport::readFile(elsewhere), "elsewhere");
        // Closing the descriptor drops the lock; the value is reset so that a later case does not
        // close the same number again.
        if (holder >= 0) {
            ::close(holder);
            holder = -1;
        }
    }
}

// downloadedFile() has to look at the disk each time. Once the file is gone or different it is no
// longer offered, and either a new check or getUpdate() fetches the release again.
TEST_F(FeedUpdaterTest, AVerifiedFileThatWentOrChangedIsDownloadedAgain) {
    std::unique_ptr<FeedUpdater> checker;
    ASSERT_NO_FATAL_FAILURE(downloadRelease(checker));
    const auto saved = dir / "Downloads" / "spacewren-0.3.tar.gz";

    std::filesystem::remove(saved);
    EXPECT_EQ(checker->downloadedFile(), std::nullopt) << "looked at, not remembered";
    checkAndWait(*checker);
    EXPECT_EQ(checker->downloadedFile(), saved);
    EXPECT_EQ(TestSupport::readFile(saved), payload.toStdString());

    // Changed: the user's file now, so the new one takes another name.
    TestSupport::writeFile(saved, "changed");
    EXPECT_EQ(checker->downloadedFile(), std::nullopt);
    opened.clear();
    checker->getUpdate(); // downloads rather than open a folder with something unverified in it
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isDownloading(); }, 30'000));
    EXPECT_EQ(checker->downloadedFile(), dir / "Downloads" / "spacewren-0.3 2.tar.gz");
    EXPECT_EQ(TestSupport::readFile(saved), "changed");
    const auto downloads =
        std::count(server.requested.begin(), server.requested.end(), "/spacewren-0.3.tar.gz");
    // The first download, the one after the file was removed, and the one after it was changed.
    EXPECT_EQ(downloads, 3);
}

// Stops a download at 2000 of 5000 bytes and looks at everything a user could be offered. A check
// that fails in the meantime must neither end the download nor make its result count for less.
TEST_F(FeedUpdaterTest, ASlowDownloadIsOfferedOnlyOnceVerifiedEvenWhenACheckFailsMeanwhile) {
    defaults.set("updaterDownloadsAutomatically", true);
    for (const bool matches : {false, true}) {
        SCOPED_TRACE(matches ? "matching" : "wrong digest");
        std::filesystem::remove_all(dir / "Downloads");
        // This also puts back the good feed, which the round before replaced with an error.
        serveRelease("0.3", matches ? sha256(payload) : sha256("other"));
        server.answers["/spacewren-0.3.tar.gz"].heldAfter = 2000;
        SoftwareUpdater shared(updater());
        QSignalSpy downloaded(&shared, &SoftwareUpdater::updateDownloaded);
        shared.checkForUpdates();
        // Waits for exactly the number of bytes at which the server holds, so that all 2000 have
        // been read and no more can arrive during the checks below.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return shared.downloadProgress() && shared.downloadProgress()->received == 2000; },
            30'000));
        EXPECT_EQ(shared.downloadProgress()->total, payload.size());
        EXPECT_TRUE(shared.downloadedFile().isEmpty());
        opened.clear();
        shared.getUpdate();
        EXPECT_TRUE(opened.empty()) << "nothing is offered while the download runs";

        // A check that fails meanwhile leaves the download alone.
        server.answers["/feed.xml"] = {500, "broken", {}, false, -1};
        shared.checkForUpdates();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shared.canCheckForUpdates(); }, 30'000));
        EXPECT_FALSE(shared.lastError().isEmpty());
        EXPECT_TRUE(shared.isDownloading());

        server.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shared.isDownloading(); }, 30'000));
        if (matches) {
            // The verified download clears the error the failed check had left.
            EXPECT_EQ(shared.lastError(), "");
            EXPECT_EQ(shared.availableVersion(), "0.3");
            // The signal carries the version and the path of the published file, both compared
            // below, and is sent once; a download that fails verification sends none.
            ASSERT_EQ(downloaded.size(), 1);
            EXPECT_EQ(downloaded[0][0].toString(), "0.3") << "told with its version";
            EXPECT_EQ(downloaded[0][1].toString(),
                      QString::fromStdString((dir / "Downloads" / "spacewren-0.3.tar.gz").string()));
        } else {
            EXPECT_EQ(shared.lastError(),
                      "The downloaded update does not match the update feed, so it was removed.");
            EXPECT_TRUE(shared.lastErrorIsDownload());
            EXPECT_EQ(downloaded.size(), 0);
            EXPECT_TRUE(TestSupport::namesIn(dir / "Downloads").empty());
        }
    }
}

} // namespace

namespace {

// Compares three downloads of the same file: one in small pieces, one that stops after 2000 bytes,
// and one that is never answered. Only silence may end a download, however long it takes
// altogether.
TEST_F(FeedUpdaterTest, ASlowButSteadyDownloadFinishesAndAStalledOneSaysSo) {
    defaults.set("updaterDownloadsAutomatically", true);
    // Nothing limits how long a download takes: only a silence as long as this ends it. Long beside the
    // pieces' pauses, so that a busy machine's hiccup is not a silence.
    silence = std::chrono::milliseconds(3000);
    struct Case {
        const char* name;
        LocalHttpServer::Answer answer;
        std::optional<std::string> error;
    };
    LocalHttpServer::Answer trickle = LocalHttpServer::ok(payload);
    LocalHttpServer::Answer stalls = LocalHttpServer::ok(payload);
    stalls.heldAfter = 2000;
    LocalHttpServer::Answer silent = LocalHttpServer::ok(payload);
    silent.silent = true;
    // The "3 seconds" is the 3000 milliseconds set above, so the two have to be changed together.
    const std::string stalled =
        "The download stalled: the update server sent nothing for 3 seconds, so it was "
        "stopped.";
    for (const Case& c : std::vector<Case>{{"slow but steady", trickle, std::nullopt},
                                           {"stalls half way", stalls, stalled},
                                           {"never answers", silent, stalled}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "Downloads");
        serveRelease("0.3", sha256(payload));
        server.answers["/spacewren-0.3.tar.gz"] = c.answer;
        server.trickles.clear();
        // 5000 bytes in 50 pieces are 100 bytes every 120 milliseconds, about 6 seconds in all.
        // That is beyond the 3 seconds of allowed silence and also beyond the 1.5-second time
        // limit, so neither may be applied to a download's whole length.
        if (c.error == std::nullopt) {
            // 50 pieces, twice the silence limit in all, never silent for long.
            server.trickles["/spacewren-0.3.tar.gz"] = {payload.size() / 50, std::chrono::milliseconds(120)};
        }
        auto checker = updater();
        checkAndWait(*checker);
        EXPECT_EQ(checker->lastError(), c.error);
        EXPECT_EQ(checker->lastErrorIsDownload(), c.error.has_value());
        if (!c.error) {
            EXPECT_EQ(checker->downloadedFile(), dir / "Downloads" / "spacewren-0.3.tar.gz");
            EXPECT_EQ(TestSupport::readFile(dir / "Downloads" / "spacewren-0.3.tar.gz"),
                      payload.toStdString());
        } else {
            EXPECT_EQ(checker->downloadedFile(), std::nullopt);
            EXPECT_EQ(checker->availableVersion(), std::nullopt);
            EXPECT_TRUE(TestSupport::namesIn(dir / "Downloads").empty()) << "the unverified part is removed";
        }
        // Frees the answer the stalled case left held, before the next case replaces it.
        server.release();
    }
}

// releaseOnQuit() has to let the updater go while the part file is still open and the server still
// holds the rest, so the file is removed at once and not when the transfer would have ended.
TEST_F(FeedUpdaterTest, QuittingDuringADownloadLeavesNoPartFile) {
    defaults.set("updaterDownloadsAutomatically", true);
    serveRelease("0.3", sha256(payload));
    server.answers["/spacewren-0.3.tar.gz"].heldAfter = 2000;
    SoftwareUpdater shared(updater());
    shared.releaseOnQuit();
    shared.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shared.downloadProgress() && shared.downloadProgress()->received == 2000; }, 30'000));
    // Proves that there was a part file to remove; without this the empty folder below would mean
    // little.
    ASSERT_EQ(TestSupport::namesIn(dir / "Downloads"),
              std::vector<std::string>{"spacewren-0.3.tar.gz.spacewren-download"});

    // A quit() called before exec() would have no effect, so it is put into the event queue and
    // runs as the first thing in the loop.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(TestSupport::namesIn(dir / "Downloads").empty());
    EXPECT_FALSE(shared.isDownloading());
    EXPECT_FALSE(shared.canCheckForUpdates());
    // After the release the object still exists and can still be called. The count is kept to show
    // that neither a check nor a download sends a request any more.
    const auto asked = server.requested.size();
    shared.checkForUpdates();
    shared.getUpdate();
    EXPECT_EQ(server.requested.size(), asked) << "nothing starts once released";
    server.release();
}

// A server on a thread of its own that answers every request with a body that never ends, sent as fast as the
// connection takes it. It counts what it sent, and tells when it could send nothing for a second.
class EndlessServer {
  public:
    // Binds to port 0, so the system chooses a free port, which getsockname() then reads back. The
    // socket listens before the thread starts, so a client can connect as soon as the constructor
    // returns.
    EndlessServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
        EXPECT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The thread is told to stop and joined before the listener is closed, since it polls that
    // descriptor. Every wait in it has a limit, the longest being one second, so the join does not
    // hang on an idle connection.
    ~EndlessServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    QUrl url(const char* path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
    }

    // Written by the server's thread and read by the test's, so it is atomic. It counts the bytes
    // of the endless body alone, without the headers or the feed.
    std::atomic<qint64> sent{0};
    // Set once and never cleared, so it means that sending has stopped at some time. Each
    // measurement therefore needs a server of its own.
    std::atomic_bool stuck{false};
    // Served at "/feed.xml" from now on, before the endless answers on the same connection.
    void serveFeed(std::string feed) {
        const std::lock_guard held(lock_);
        feed_ = std::move(feed);
    }

  private:
    // Serves one connection at a time; others wait in the listener's queue until it ends. The
    // short poll lets the loop notice `stop_`.
    void run() {
        pollfd waiting{listener_, POLLIN, 0};
        while (!stop_) {
            if (::poll(&waiting, 1, 50) != 1) {
                continue;
            }
            // Non-blocking, because a blocking send() on a full connection would neither notice
            // `stop_` nor let the poll below tell that nothing more can be sent.
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection >= 0) {
                serve(connection);
                ::close(connection);
            }
        }
    }
    // Answers requests for the feed for as long as a feed is set, keeping the connection open, and
    // goes over to the endless body at the first other request. With no feed set, even "/feed.xml"
    // gets the endless body.
    void serve(int connection) {
        std::string request;
        char buffer[4096];
        pollfd peer{connection, POLLIN, 0};
        // The feed's request, when it has one, is answered whole and the connection kept for the next.
        for (;;) {
            // A request may arrive in several pieces, so reading goes on until the empty line that
            // ends its headers.
            while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
                if (::poll(&peer, 1, 50) == 1) {
                    const ssize_t count = ::read(connection, buffer, sizeof buffer);
                    if (count <= 0) {
                        return;
                    }
                    request.append(buffer, static_cast<std::size_t>(count));
                }
            }
            std::string feed;
            {
                // Held only for the copy, so that serveFeed() never has to wait for a send.
                const std::lock_guard held(lock_);
                feed = feed_;
            }
            if (stop_ || feed.empty() || request.rfind("GET /feed.xml ", 0) != 0) {
                break;
            }
            // Removes the answered request with its four closing characters and keeps whatever
            // follows, which may already be the start of the next request.
            request.erase(0, request.find("\r\n\r\n") + 4);
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(feed.size()) +
                                       "\r\nConnection: keep-alive\r\n\r\n" + feed;
            // MSG_NOSIGNAL makes a closed connection an error here; without it SIGPIPE would end
            // the whole test program.
            if (::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(answer.size())) {
                return;
            }
        }
        // A moment passes before the answer, as over any real line. Qt tells its network thread of a reply's
        // read buffer only once the request has started; a server on this computer that answers within
        // microseconds can have that thread reading, with no bound, before it knows.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // There is no Content-Length, so the client cannot know the size beforehand and has to
        // notice by counting that the body is too long.
        const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
        if (::send(connection, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) {
            return;
        }
        const std::string body(64 * 1024, 'e');
        peer.events = POLLOUT;
        while (!stop_) {
            // Zero means that the connection took nothing for a whole second: the client's buffers
            // and the system's are full. The loop then goes on, so sending resumes when the client
            // reads again.
            const int ready = ::poll(&peer, 1, 1000);
            if (ready == 0) {
                stuck = true;
                continue;
            }
            const ssize_t count = ::send(connection, body.data(), body.size(), MSG_NOSIGNAL);
            if (count > 0) {
                sent += count;
            } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
                return; // the client went
            }
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex lock_;
    std::string feed_;
    std::atomic_bool stop_{false};
    std::thread thread_;
};

// The most the system itself holds of a connection's data: the largest send and receive buffers it grants.
qint64 socketBuffers() {
    // Both ends of the connection are on this computer, so the client's receive buffer and the
    // server's send buffer are added together.
    qint64 total = 0;
    for (const char* file : {"/proc/sys/net/ipv4/tcp_rmem", "/proc/sys/net/ipv4/tcp_wmem"}) {
        const QString limits = QString::fromStdString(TestSupport::readFile(file)).simplified();
        // Each file holds three numbers: the smallest, the default and the largest size.
        // simplified() turns the tabs between them into single spaces, so the field with index 2
        // is the largest.
        total += limits.section(QLatin1Char(' '), 2, 2).toLongLong();
    }
    return total;
}

// Holds the updater's thread, as a busy one would be held, while `server` sends all it can; true once the
// server could send nothing more for a second (false when it kept sending past `most` or for two minutes).
bool holdWhileServerSends(const EndlessServer& server, qint64 most) {
    const auto budget = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // Sleeps without processing events, which is the point: the updater, which lives on this
    // thread, cannot read anything in the meantime, and what the server still gets rid of is held
    // in buffers.
    while (!server.stuck && server.sent < most && std::chrono::steady_clock::now() < budget) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return server.stuck;
}

// Keeps the updater from reading and measures how much the server can still send. That has to stop
// at a fixed bound, or a fast server could fill the memory of a busy application. When the updater
// runs again it reads past the stated length and gives up.
TEST_F(FeedUpdaterTest, AnEndlessDownloadHoldsOnlyItsBufferAndEndsAsNotMatching) {
    defaults.set("updaterDownloadsAutomatically", true);
    // Long: only the feed's length may end this download.
    silence = std::chrono::milliseconds(60'000);
    struct Case {
        const char* name;
        bool busyFromTheStart;
        // The feed comes from the download's server, and the download on the feed's connection.
        bool oneConnection;
    };
    for (const Case& c : std::vector<Case>{{"the updater busy once the first bytes were read", false, false},
                                           {"the updater busy as the download starts", true, false},
                                           {"the same, on the feed's connection", true, true}}) {
        SCOPED_TRACE(c.name);
        const bool busyFromTheStart = c.busyFromTheStart;
        std::filesystem::remove_all(dir / "Downloads");
        EndlessServer endless;
        // 8 MiB, stated in the feed while the body never ends. The digest is that of another file,
        // but the length is what ends the download.
        const qint64 length = 8 << 20;
        const QByteArray release =
            feedOf("0.3", endless.url("/spacewren-0.3.tar.gz"), length, sha256(payload));
        server.answers["/feed.xml"] = LocalHttpServer::ok(release);
        // An empty address makes updater() use the fixture's server. Otherwise the feed comes from
        // the endless server too, so the download may follow on a connection that was opened for
        // the feed.
        feed = c.oneConnection ? endless.url("/feed.xml") : QUrl();
        endless.serveFeed(c.oneConnection ? release.toStdString() : std::string());
        auto checker = updater();
        checker->checkForUpdates();
        if (busyFromTheStart) {
            // Nothing else runs between the download's request and the hold.
            const auto budget = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            // Handles events in small steps and stops as soon as the download has a progress, so
            // that little of it can be read before the thread is held.
            while (!checker->downloadProgress() && std::chrono::steady_clock::now() < budget) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            ASSERT_TRUE(checker->downloadProgress());
        } else {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return checker->downloadProgress() && checker->downloadProgress()->received > 0; },
                30'000));
        }

        // What the server sent beyond what the updater read is held by the network layer and the system's
        // socket buffers.
        const qint64 read = checker->downloadProgress()->received;
        // What may be on its way: the bytes already read, the updater's own buffer and the
        // system's socket buffers, with 4 MiB to spare for what the network layer holds besides.
        const qint64 bound = read + FeedUpdater::downloadBufferBytes + socketBuffers() + (4 << 20);
        // Stopping only at four times the bound gives a download without a limit room to show
        // itself: it would go on sending past the bound and fail here.
        ASSERT_TRUE(holdWhileServerSends(endless, 4 * bound))
            << "sent " << endless.sent << " bytes, the updater read " << read;
        EXPECT_LE(endless.sent, bound);

        ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isDownloading(); }, 60'000));
        EXPECT_EQ(checker->lastError(),
                  "The downloaded update does not match the update feed, so it was removed.");
        EXPECT_EQ(checker->downloadedFile(), std::nullopt);
        EXPECT_TRUE(TestSupport::namesIn(dir / "Downloads").empty());
    }
}

// A feed that never ends, sent while the updater is busy from the moment it asked: the network layer holds no
// more of it than the feed may hold, and the check ends with the feed too large.
TEST_F(FeedUpdaterTest, AnEndlessFeedHoldsOnlyWhatAFeedMayHoldAndIsTooLarge) {
    // Two minutes, as long as the hold below may last, so that the time spent holding the thread
    // does not end the check before the feed's size can.
    timeLimit = std::chrono::milliseconds(120'000);
    EndlessServer endless;
    feed = endless.url("/feed.xml");
    auto checker = updater();
    checker->checkForUpdates();
    ASSERT_TRUE(checker->isChecking());
    // The bound is the feed's limit of 64 KB, the system's socket buffers and 4 MiB to spare.
    // Nothing was read before the hold, so there is no part for bytes already read.
    const qint64 bound = 64 * 1024 + socketBuffers() + (4 << 20);
    ASSERT_TRUE(holdWhileServerSends(endless, 4 * bound)) << "sent " << endless.sent << " bytes";
    EXPECT_LE(endless.sent, bound);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isChecking(); }, 60'000));
    EXPECT_EQ(checker->lastError(), "The update feed is too large.");
    EXPECT_EQ(checker->availableVersion(), std::nullopt);
}

// A download ended as a logout ends the application: the part file goes with it.
TEST_F(FeedUpdaterTest, ADownloadEndedWithTheSessionLeavesNoPartFile) {
    // Each case starts the separate downloading application, waits until its part file exists and
    // ends it from outside. The server in this process holds the file after 2000 bytes, so the
    // download cannot finish first.
    serveRelease("0.3", sha256(payload));
    server.answers["/spacewren-0.3.tar.gz"].heldAfter = 2000;
    const auto downloads = dir / "Downloads";
    const auto part = downloads / "spacewren-0.3.tar.gz.spacewren-download";
    struct Case {
        const char* name;
        // Else on the offscreen platform.
        bool onDisplay;
        // Sent to the application; none: its display goes away.
        std::optional<int> signal;
    };
    for (const Case& c : std::vector<Case>{{"SIGTERM", false, SIGTERM},
                                           {"SIGHUP: the terminal or session hung up", false, SIGHUP},
                                           {"the X display goes away", true, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(downloads);
        server.requested.clear();
        // Stays null for the offscreen cases, which is how the code below chooses the platform.
        // Destroying it is also what takes the display away from the application.
        auto display = c.onDisplay ? std::make_unique<TestSupport::VirtualDisplay>() : nullptr;
        if (display && display->name().isEmpty()) {
            ADD_FAILURE() << "Xvfb did not start";
            continue;
        }
        QProcess application;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", display ? "xcb" : "offscreen");
        if (display) {
            environment.insert("DISPLAY", display->name());
        }
        // Where the application is built with AddressSanitizer, this turns off its search for
        // leaks at exit, which has no part in what is tested here.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        application.setProcessEnvironment(environment);
        application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        application.start(DOWNLOADING_EXECUTABLE,
                          {server.url("/feed.xml").toString(), QString::fromStdString(downloads.string())});
        ASSERT_TRUE(application.waitForStarted(30'000));
        // The part is made once the feed is read, just before the download is asked for.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::filesystem::exists(part) &&
                       std::count(server.requested.begin(), server.requested.end(),
                                  "/spacewren-0.3.tar.gz") == 1;
            },
            60'000))
            << "the download began";

        if (c.signal) {
            ::kill(static_cast<pid_t>(application.processId()), *c.signal);
        } else {
            // Ends the X server under the running application, which then loses its connection
            // without receiving any signal from the test.
            display.reset();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return application.state() == QProcess::NotRunning; }, 60'000));
        // QProcess reports a process killed by a signal as a crash, so a normal exit shows that
        // the signal was handled and the application ended by itself.
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit) << "ended, not killed by the signal";
        EXPECT_TRUE(TestSupport::namesIn(downloads).empty());
        server.release();
    }
}

// A release is known by its version, length and digest, and not by its address. When the feed
// names another place for the same file, neither the saved copy nor a running download may be
// given up.
TEST_F(FeedUpdaterTest, AReleaseThatOnlyMovedToAMirrorIsNotDownloadedAgain) {
    std::unique_ptr<FeedUpdater> checker;
    ASSERT_NO_FATAL_FAILURE(downloadRelease(checker));
    const auto saved = dir / "Downloads" / "spacewren-0.3.tar.gz";

    // The same version, length and digest from elsewhere, also while a download of it runs.
    const QByteArray mirror = "/mirror/spacewren-0.3.tar.gz";
    server.answers[mirror] = LocalHttpServer::ok(payload);
    server.answers["/feed.xml"] =
        LocalHttpServer::ok(feedOf("0.3", server.url(mirror), payload.size(), sha256(payload)));
    checkAndWait(*checker);
    EXPECT_EQ(checker->lastError(), std::nullopt);
    EXPECT_EQ(checker->availableVersion(), "0.3");
    EXPECT_EQ(checker->downloadedFile(), saved);
    EXPECT_EQ(std::count(server.requested.begin(), server.requested.end(), mirror), 0);
    EXPECT_EQ(TestSupport::namesIn(dir / "Downloads"), std::vector<std::string>{"spacewren-0.3.tar.gz"});

    // Without the saved file the next check has to download again, this time from the mirror,
    // where the answer is held so that the feed can change while the download runs.
    std::filesystem::remove(saved);
    server.answers[mirror].heldAfter = 1000;
    checker->checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.holding(); }, 30'000));
    server.answers["/feed.xml"] = LocalHttpServer::ok(
        feedOf("0.3", server.url("/spacewren-0.3.tar.gz"), payload.size(), sha256(payload)));
    checker->checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isChecking(); }, 30'000));
    EXPECT_TRUE(checker->isDownloading()) << "the running download goes on";
    server.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isDownloading(); }, 30'000));
    EXPECT_EQ(checker->downloadedFile(), saved);
    // The feed named this address again during the held download. A count of 1 is the download
    // made at the start, so the running one was not begun anew from here.
    EXPECT_EQ(std::count(server.requested.begin(), server.requested.end(), "/spacewren-0.3.tar.gz"), 1)
        << "only the first download came from there";
    EXPECT_EQ(std::count(server.requested.begin(), server.requested.end(), mirror), 1);
    EXPECT_EQ(TestSupport::namesIn(dir / "Downloads"), std::vector<std::string>{"spacewren-0.3.tar.gz"});
}

// Size, inode and modification time can all be made to look as before, so the updater has to
// notice the change in another way. The test makes the three equal, checks that they are, and then
// expects the file not to be offered.
TEST_F(FeedUpdaterTest, AFileChangedInPlaceIsNotCalledCheckedEvenWithItsSizeAndTimePutBack) {
    std::unique_ptr<FeedUpdater> checker;
    ASSERT_NO_FATAL_FAILURE(downloadRelease(checker));
    const auto saved = dir / "Downloads" / "spacewren-0.3.tar.gz";

    struct stat before {};
    ASSERT_EQ(::lstat(saved.c_str(), &before), 0);
    // Rewritten in place with the same length, its modification time put back, until the system's clock has
    // moved on far enough for the change time to show it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            TestSupport::writeFile(saved, std::string(static_cast<std::size_t>(payload.size()), 'q'));
            // The order is fixed by utimensat(): access time first, then modification time. The
            // call itself moves the change time on, which the loop waits to see.
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            EXPECT_EQ(::utimensat(AT_FDCWD, saved.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
            const struct timespec changed = changeTimeOf(saved);
            return changed.tv_sec != before.st_ctim.tv_sec || changed.tv_nsec != before.st_ctim.tv_nsec;
        },
        30'000));
    struct stat after {};
    ASSERT_EQ(::lstat(saved.c_str(), &after), 0);
    // These checks guard the test itself: if one of the values differed, the updater could refuse
    // the file for that reason and the case would prove nothing.
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(checker->downloadedFile(), std::nullopt);
    EXPECT_EQ(checker->downloadedVersion(), std::nullopt);
}

// Swaps the file between its verification and its publishing, through the hook that runs at that
// moment. The stranger's file must get neither the release's name nor be deleted, so it is
// expected back under the working name, with its content.
TEST_F(FeedUpdaterTest, AFileSwappedInJustBeforePublishingIsPutBackAndNotOffered) {
    defaults.set("updaterDownloadsAutomatically", true);
    serveRelease("0.3", sha256(payload));
    const auto elsewhere = dir / "elsewhere";
    // Another user of a shared folder takes the verified part away and puts a file of their own in its name.
    beforePublish = [&](const std::filesystem::path& part) {
        std::filesystem::rename(part, elsewhere);
        TestSupport::writeFile(part, "someone else's");
    };
    auto checker = updater();
    checkAndWait(*checker);
    EXPECT_EQ(checker->lastError(), "Cannot save the update in the Downloads folder.");
    EXPECT_EQ(checker->downloadedFile(), std::nullopt);
    EXPECT_EQ(TestSupport::namesIn(dir / "Downloads"),
              std::vector<std::string>{"spacewren-0.3.tar.gz.spacewren-download"})
        << "nothing is published under the release's name";
    EXPECT_EQ(TestSupport::readFile(dir / "Downloads" / "spacewren-0.3.tar.gz.spacewren-download"),
              "someone else's");
    EXPECT_EQ(TestSupport::readFile(elsewhere), payload.toStdString());
}

// Plain HTTP is accepted for the name "localhost" as well as for the numeric loopback address,
// both for the feed and for the download. The options are built by hand, leaving the limits and
// the clock at their defaults.
TEST_F(FeedUpdaterTest, HttpToLocalhostByNameWorks) {
    defaults.set("updaterDownloadsAutomatically", true);
    const QByteArray port = QByteArray::number(server.url("/").port());
    const QUrl download("http://localhost:" + port + "/spacewren-0.3.tar.gz");
    server.answers["/feed.xml"] =
        LocalHttpServer::ok(feedOf("0.3", download, payload.size(), sha256(payload)));
    server.answers["/spacewren-0.3.tar.gz"] = LocalHttpServer::ok(payload);
    FeedUpdater::Options options;
    options.feed = QUrl("http://localhost:" + port + "/feed.xml");
    options.currentVersion = "0.2";
    options.downloads = dir / "Downloads";
    FeedUpdater checker(defaults, options);
    ASSERT_TRUE(checker.canCheckForUpdates());
    checkAndWait(checker);
    EXPECT_EQ(checker.lastError(), std::nullopt);
    EXPECT_EQ(checker.downloadedFile(), dir / "Downloads" / "spacewren-0.3.tar.gz");
}

// Each body is sent with a Content-Encoding header, and the updater unpacks it itself. The limit
// has to apply to the unpacked size, and each way of failing has its own text after the common
// beginning.
TEST_F(FeedUpdaterTest, ACompressedFeedIsReadAndADecompressionBombSaysSo) {
    // Hides the fixture's `feed` address inside this test. updater() still reads the fixture's
    // field, which is empty, and so asks the local server.
    const QByteArray feed = feedOf("0.3", server.url("/update.tar.gz"), payload.size(), sha256(payload));
    const QString unpack = "The update feed could not be decompressed: %1";
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray encoding;
        std::optional<QString> error;
    };
    // The two-member feed is split after 100 bytes, so a reader that stopped at the first member
    // would have a broken document. In the bomb, 16 MiB is 256 times the limit of 64 KB. Taking 20
    // bytes off the end removes the 8-byte gzip trailer and some of the data before it.
    for (const Case& c : std::vector<Case>{
             {"a compressed feed", gzipped(feed), "gzip", std::nullopt},
             {"a feed of two gzip members", gzipped(feed.left(100)) + gzipped(feed.mid(100)), "gzip",
              std::nullopt},
             {"a second member past the limit", gzipped(feed) + gzipped(QByteArray(16 << 20, '\0')), "gzip",
              unpack.arg("it unpacks to far more than an update feed may hold.")},
             // A few kilobytes that unpack to 16 MB, far beyond the feed's 64 KB.
             {"a bomb", gzipped(QByteArray(16 << 20, '\0')), "gzip",
              unpack.arg("it unpacks to far more than an update feed may hold.")},
             {"not compressed at all", feed, "gzip", unpack.arg("its compressed data is damaged.")},
             {"cut short", gzipped(feed).chopped(20), "deflate",
              unpack.arg("its compressed data is damaged.")},
             {"an unknown compression", feed, "br",
              unpack.arg("it uses a compression Spacewren does not know (br).")},
         }) {
        SCOPED_TRACE(c.name);
        server.answers["/feed.xml"] = LocalHttpServer::ok(c.body);
        // The header line has to bring its own line ending, as it is put into the answer as text.
        server.headers["/feed.xml"] = "Content-Encoding: " + c.encoding + "\r\n";
        // The settings are shared by all cases, so a date stored by an earlier good feed would
        // otherwise be taken for this case's.
        defaults.remove("updaterLastCheck");
        auto checker = updater();
        checkAndWait(*checker);
        EXPECT_EQ(checker->lastError(), c.error ? std::optional(c.error->toStdString()) : std::nullopt);
        EXPECT_EQ(checker->availableVersion().has_value(), !c.error.has_value());
        EXPECT_EQ(checker->lastUpdateCheckDate().has_value(), !c.error.has_value());
    }
}

// Holds each read of a file of the Downloads folder until let go.
struct ReadGate {
    // Counts the reads that have begun, which tells the test that a read is now being held.
    QSemaphore entered;
    // Each read takes one permit before it goes on, so none passes until the test releases some.
    QSemaphore open;
    // Counts the reads that were let go, so the test can wait until a read it abandoned is really
    // past the gate.
    QSemaphore left;
};

// A saved copy is read on another thread, so the result can arrive when nobody wants it any more.
// The first part lets a newer release overtake the read, and the second quits during it; neither
// may offer what the old read finds.
TEST_F(FeedUpdaterTest, AReadOfASavedCopyIsDroppedWhenACheckMovesOnOrTheUpdaterEnds) {
    defaults.set("updaterDownloadsAutomatically", true);
    const auto downloads = dir / "Downloads";
    const auto saved = downloads / "spacewren-0.3.tar.gz";
    // Shared and captured by value, so the gate lives for as long as a reader still holds the
    // hook, even after the updater is gone.
    auto gate = std::make_shared<ReadGate>();
    beforeReading = [gate](const std::filesystem::path&) {
        gate->entered.release();
        gate->open.acquire();
        gate->left.release();
    };
    std::filesystem::create_directories(downloads);
    TestSupport::writeFile(saved, payload.toStdString());
    serveRelease("0.3", sha256(payload));
    {
        SCOPED_TRACE("a check finds a newer release while the copy of 0.3 is read");
        auto checker = updater();
        checker->checkForUpdates();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->entered.available() > 0; }, 30'000));
        // Reading a saved copy counts as downloading, so the release is not yet offered, but there
        // is no progress because no bytes come from the server.
        EXPECT_TRUE(checker->isDownloading());
        EXPECT_EQ(checker->downloadProgress(), std::nullopt) << "nothing is fetched while the copy is read";
        serveRelease("0.4", sha256(payload));
        checker->checkForUpdates();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isChecking(); }, 30'000));
        // Far more permits than reads, so that the held read of 0.3 and any later one pass without
        // the test having to count them.
        gate->open.release(100);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isDownloading(); }, 30'000));
        EXPECT_EQ(checker->lastError(), std::nullopt);
        EXPECT_EQ(checker->downloadedFile(), downloads / "spacewren-0.4.tar.gz");
        EXPECT_EQ(checker->downloadedVersion(), "0.4");
        EXPECT_EQ(std::count(server.requested.begin(), server.requested.end(), "/spacewren-0.4.tar.gz"), 1);
        // The copy of 0.3 was right and still on disk, yet it is neither offered nor fetched
        // again, since the newer check had taken its place.
        EXPECT_EQ(std::count(server.requested.begin(), server.requested.end(), "/spacewren-0.3.tar.gz"), 0);
    }
    {
        SCOPED_TRACE("the application quits while the copy is read");
        std::filesystem::remove(downloads / "spacewren-0.4.tar.gz");
        serveRelease("0.3", sha256(payload));
        server.requested.clear();
        // Takes all permits left over from the first part. Otherwise the new read would pass the
        // open gate at once, and the wait for `entered` would see an old count.
        gate->entered.acquire(gate->entered.available());
        gate->open.acquire(gate->open.available());
        gate->left.acquire(gate->left.available());
        SoftwareUpdater shared(updater());
        shared.releaseOnQuit();
        shared.checkForUpdates();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->entered.available() > 0; }, 30'000));
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        // Only after the loop has ended is the read let go, so its result comes to an updater that
        // was already released.
        gate->open.release(100);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->left.available() > 0; }, 30'000));
        // Delivers whatever the finished read may have posted to this thread, so that a late
        // result would show in the checks below.
        QCoreApplication::processEvents();
        EXPECT_TRUE(shared.downloadedFile().isEmpty());
        EXPECT_FALSE(shared.isDownloading());
        // Only the feed was asked for: the release that stopped the read did not lead to a
        // download in its place.
        EXPECT_EQ(server.requested, std::vector<QByteArray>{"/feed.xml"});
    }
    EXPECT_EQ(TestSupport::namesIn(downloads), std::vector<std::string>{"spacewren-0.3.tar.gz"});
    EXPECT_EQ(TestSupport::readFile(saved), payload.toStdString());
}

} // namespace
