/*
 * Runs the live engine end to end on temporary homes: scanning, removal, history, putting back,
 * purging, emptying the Trash, duplicates, eviction and the outside tools. A fixture builds
 * settings and an environment whose paths lie in a temporary folder, and a test completes both
 * before it constructs an engine on them. Operations return futures or a stream, which helpers
 * await while turning the Qt event loop. Results are then checked from several sides: the returned
 * value, the disk, the deletion log and, for the Trash, what other programs list.
 */
#include "Spacewren/Services/LiveEngine.h"

#include "WrenbaseDirect/SimulatorListingError.h"

#include "Support/App/PrivateBus.h"
#include "Support/FakeTool.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include "Platform/Trash.h"
#include "Platform/UserDefaults.h"
#include "Wrenbase/Removal/InterruptedDeletion.h"
#include "Wrenbase/Removal/PutBack.h"
#include "Wrenbase/Removal/SkipReason.h"
#include "Wrenbase/Scan/FileStamp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace Spacewren;
using namespace Wrenbase;
using TestSupport::TempDir;
using TestSupport::writeFile;
using TestSupport::writeFileOfSize;
namespace fs = std::filesystem;

namespace {

// Waits, turning the event loop, until the future has finished; its value or error is then the caller's.
template <typename T> QFuture<T> finished(QFuture<T> future) {
    QElapsedTimer timer;
    timer.start();
    // Turns the loop rather than blocking, so that work handed to the main thread can still run.
    // The limit is in milliseconds, two minutes.
    while (!future.isFinished() && timer.elapsed() < 120'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(future.isFinished()) << "the engine's operation did not end";
    return future;
}

// The paths of a duplicate group's files, in the group's order.
std::vector<std::string> pathsOf(const DuplicateGroup& group) {
    std::vector<std::string> paths;
    for (const auto& file : group.files) {
        paths.push_back(file.url.native());
    }
    return paths;
}

// result() throws the operation's stored error here. Tests that expect an error, a cancellation or
// no value call finished() themselves.
template <typename T> T await(QFuture<T> future) {
    return finished(std::move(future)).result();
}

// Runs a shell command line with the temporary home as the whole environment's home; its standard output.
std::string runWithHome(const fs::path& home, const std::string& command) {
    // `env -i` drops the caller's variables, so a data folder set on the machine cannot lead the
    // Trash tools out of the temporary home. Error text is joined to the output.
    std::string line = "env -i HOME='" + home.native() + "' PATH=/usr/bin:/bin " + command + " 2>&1";
    std::string output;
    // If the shell cannot be started, the output stays empty.
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            // Appends by length, since fread puts no terminating zero after what it read.
            output.append(buffer, got);
        }
        ::pclose(pipe);
    }
    return output;
}

// Runs a scan of `engine` until it ends, handing each event to `each` on the way; the snapshot it finished
// with, none when it failed or did not end within the budget.
std::optional<ScanSnapshot> scanToTheEnd(LiveEngine& engine,
                                         const std::function<void(const ScanEvent&)>& each) {
    auto stream = engine.scan();
    std::optional<ScanSnapshot> snapshot;
    bool ended = false;
    // Connected before the loop first turns, so no queued event is missed.
    QObject::connect(stream.get(), &ScanStream::eventArrived, [&](const ScanEvent& event) {
        each(event);
        if (auto* done = std::get_if<ScanEvent::Finished>(&event.value)) {
            snapshot = done->snapshot;
        }
    });
    QObject::connect(stream.get(), &ScanStream::ended, [&] { ended = true; });
    // A failure only ends the wait. The snapshot stays empty, which tells the caller that the scan
    // did not finish.
    QObject::connect(stream.get(), &ScanStream::failed, [&](std::exception_ptr) { ended = true; });
    QElapsedTimer timer;
    timer.start();
    while (!ended && timer.elapsed() < 120'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return snapshot;
}

// The original paths the freedesktop Trash of the home lists, as another implementation reads them.
std::vector<std::string> listedInTrash(const fs::path& home) {
    std::vector<std::string> paths;
    std::string output = runWithHome(home, "trash-list");
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // For a last line without a newline `end` is npos; the length is then far too large, and
        // substr cuts it at the end of the text.
        std::string line = output.substr(start, end - start);
        // "YYYY-MM-DD HH:MM:SS /original/path"
        if (line.size() > 20) {
            // Ten characters of date, a space, eight of time and a space make 20, so the path
            // starts at index 20. Shorter lines hold no path and are passed over.
            paths.push_back(line.substr(20));
        }
        start = end == std::string::npos ? output.size() : end + 1;
    }
    // Sorted, so that tests can name the expected paths in a fixed order whatever order the tool
    // prints.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Reads the stamp at once, so the file must exist before this is called. A change made afterwards
// no longer matches the stamp, and the removal refuses the item.
CleanupCandidate candidate(const fs::path& url, CleanupKind kind = CleanupKind::appCaches) {
    CleanupCandidate c(url, 1000, kind, RebuildCost::automatic);
    c.stamp = FileStamp::read(url);
    return c;
}

std::vector<std::string> paths(const std::vector<CleanupCandidate>& candidates) {
    std::vector<std::string> result;
    for (const auto& c : candidates) {
        result.push_back(c.url.native());
    }
    return result;
}

// An engine on a temporary home, its application folder and settings inside it.
struct EngineHome {
    // First, because the paths below are built from it; it is also destroyed last.
    TempDir dir;
    fs::path home = dir / "home";
    fs::path support = dir / "support";
    std::vector<std::string> keep;
    AppSettings settings;
    LiveEngine::Environment environment;

    // `keep` is declared before `settings`, whose function reads it. That function captures
    // `this`, so the fixture has to stay where it was built.
    explicit EngineHome(std::vector<std::string> keepPaths = {})
        : keep(std::move(keepPaths)),
          settings(
              Platform::UserDefaults(dir / "defaults/settings.json"), [this] { return keep; },
              [](const std::vector<std::string>&) {}, dir / "home") {
        fs::create_directories(home);
        environment.home = home;
        environment.volume = home;
        environment.applicationFolder = support;
        // No file is there unless a test writes one, so a removal cannot reach the machine's own
        // tool.
        environment.launchctl = (dir / "launchctl").native();
        environment.registry = WrenbaseDirect::AppRegistry::inert();
        // These lists are empty so that programs and temporary files of the machine stay out of
        // the results.
        environment.appRoots = std::vector<fs::path>{};
        environment.idRoots = std::vector<fs::path>{};
        environment.tempRoots = std::vector<WrenbaseDirect::TempFilesFinder::Root>{};
    }

    fs::path trash() const { return Platform::trashFolder(home); }
};

} // namespace

TEST(LiveEngine, ApplicationFolderIsInTheFirstDataFolderElseInTheHomesApplicationSupport) {
    TempDir dir;
    // The call also creates the folder, and of several data folders only the first is used.
    EXPECT_EQ(applicationSupportDirectory({dir / "data", dir / "other"}, dir / "home"),
              dir / "data/Spacewren");
    EXPECT_TRUE(fs::is_directory(dir / "data/Spacewren"));
    // Without any data folder the home's Application Support takes its place, and the missing
    // parents are created as well.
    EXPECT_EQ(applicationSupportDirectory({}, dir / "home"),
              dir / "home/Library/Application Support/Spacewren");
    EXPECT_TRUE(fs::is_directory(dir / "home/Library/Application Support/Spacewren"));
}

TEST(LiveEngine, ProjectRootsExpandTheTildeToTheHomeAndAreStandardised) {
    // Only a tilde that stands alone or before a slash means the home, so "~other/x" stays as it
    // is. "/srv/code/../src" becomes "/srv/src", the trailing slash goes, and a relative path
    // remains relative.
    EXPECT_THAT(LiveEngine::projectRootFolders({"~/Developer/", "~", "/srv/code/../src", "~other/x", "rel/a"},
                                               "/home/u"),
                testing::ElementsAre(fs::path("/home/u/Developer"), fs::path("/home/u"), fs::path("/srv/src"),
                                     fs::path("~other/x"), fs::path("rel/a")));
}

TEST(LiveEngine, VolumeReadingsKeepTheLastGoodOne) {
    EngineHome fixture;
    // A folder that does not exist cannot be read. With no earlier good reading to fall back on,
    // the engine answers with zeros.
    fixture.environment.volume = fixture.dir / "missing";
    LiveEngine unreadable(fixture.settings, fixture.environment);
    EXPECT_EQ(unreadable.volumeUsage(), VolumeUsage{});
    EXPECT_EQ(unreadable.availableCapacity(), 0);
    EXPECT_EQ(unreadable.distribution(), Distribution::direct);

    fixture.environment.volume = fixture.home;
    // A second engine is built because the environment was changed after the first one had been
    // made.
    LiveEngine engine(fixture.settings, fixture.environment);
    VolumeUsage usage = engine.volumeUsage();
    EXPECT_GT(usage.totalBytes, 0);
    EXPECT_GT(engine.availableCapacity(), 0);
}

// One long story whose steps build on each other: the history indexes used further down depend on
// exactly the log lines written by the steps before.
TEST(LiveEngine, ScanTrashRemovalHistoryPutBackAndPurgeOnATemporaryHome) {
    EngineHome fixture;
    const fs::path& home = fixture.home;
    const fs::path cache = home / "Library/Caches/com.example.editor";
    const fs::path log = home / "Library/Logs/com.example.editor/run.log";
    writeFileOfSize(cache / "blob", 300'000);
    writeFileOfSize(log, 50'000);
    // Another program's item in the same Trash counts in its size.
    const fs::path other = home / "old-report.pdf";
    writeFileOfSize(other, 200'000);
    // Trashed by another program, so the item is in the Trash but not in this application's log.
    // The purge at the end must leave it.
    runWithHome(home, "gio trash '" + other.native() + "'");
    ASSERT_FALSE(fs::exists(other));
    ASSERT_THAT(listedInTrash(home), testing::ElementsAre(other.native()));
    // Caches that every removal would refuse: a protected tool install and a kept folder.
    writeFileOfSize(home / ".cache/ms-playwright/chromium-1/chrome", 4096);
    writeFileOfSize(home / ".cache/kept-tool/x", 4096);
    fixture.settings.setKeepPaths({"~/.cache/kept-tool"});

    LiveEngine engine(fixture.settings, fixture.environment);

    // The scan of the home: the Trash category holds what gio put there.
    const std::optional<ScanSnapshot> snapshot = scanToTheEnd(engine, [](const ScanEvent&) {
        // Events must arrive on the main thread, where a window could use them directly.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    });
    ASSERT_TRUE(snapshot.has_value()) << "the scan did not finish";
    // At least, not exactly: the figure counts allocated blocks, which can exceed the file's
    // length.
    EXPECT_GE(snapshot->categories.at(Category::trash), 200'000);
    // They are listed unticked with the reason; the editor's cache is not marked.
    std::map<std::string, std::optional<std::string>> refusals;
    for (const auto& found : snapshot->candidates) {
        // Keyed by the path relative to the home, which keeps the temporary folder's name out of
        // the checks.
        refusals[fs::relative(found.url, home).native()] = found.refusal;
        if (found.refusal) {
            EXPECT_FALSE(found.preselected) << found.url;
        }
    }
    EXPECT_EQ(refusals[".cache/ms-playwright"], "denylisted");
    EXPECT_EQ(refusals[".cache/kept-tool"], "kept");
    // Needed before the next check: operator[] would add a missing path with an empty value, and
    // that would pass for "no refusal".
    ASSERT_TRUE(refusals.contains("Library/Caches/com.example.editor"));
    EXPECT_EQ(refusals["Library/Caches/com.example.editor"], std::nullopt);
    EXPECT_GT(snapshot->volume.totalBytes, 0);

    // Removal to the freedesktop Trash, as other programs see it.
    std::vector<CleanupCandidate> chosen = {candidate(cache), candidate(log, CleanupKind::logs)};
    RemovalResult result = await(engine.remove(chosen, RemovalMode::trash));
    EXPECT_THAT(paths(result.trashed), testing::ElementsAre(cache.native(), log.native()));
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(result.logFailures, 0);
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_FALSE(fs::exists(log));
    // In sorted order, where the capital L of Library comes before the small o of old-report.pdf.
    EXPECT_THAT(listedInTrash(home), testing::ElementsAre(cache.native(), log.native(), other.native()));

    // History, newest first, in the application folder's log.
    EXPECT_TRUE(fs::exists(fixture.support / "deletions.log"));
    auto entries = await(engine.history(100));
    ASSERT_EQ(entries.size(), 2u);
    // The log file was removed after the cache, so its line is the newer one.
    EXPECT_EQ(entries[0].path, log.native());
    EXPECT_EQ(entries[1].path, cache.native());
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.mode, LogMode::trash);
        EXPECT_EQ(entry.status, LogStatus::trashed);
        ASSERT_TRUE(entry.trashPath.has_value());
        // The stored path in the Trash is what a later put back or purge works from.
        EXPECT_TRUE(fs::path(*entry.trashPath).native().starts_with(fixture.trash().native()));
    }
    // A limit of zero gives an empty list, not the whole log.
    EXPECT_TRUE(await(engine.history(0)).empty());

    // Put back: the cache returns to its place and leaves the Trash listing.
    finished(engine.putBack(entries[1], entries)).waitForFinished();
    EXPECT_TRUE(fs::exists(cache / "blob"));
    EXPECT_THAT(listedInTrash(home), testing::ElementsAre(log.native(), other.native()));
    entries = await(engine.history(100));
    // The log only grows: the two trash lines stay and the restore is added as a third.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].mode, LogMode::putBack);
    EXPECT_EQ(entries[0].status, LogStatus::restored);
    EXPECT_EQ(entries[0].path, cache.native());

    // A second put back of the same entry fails: nothing is in the Trash for it any more.
    auto again = finished(engine.putBack(entries[2], entries));
    EXPECT_THROW(again.waitForFinished(), PutBackError);

    // The purge deletes only what this application trashed, once the keep period is over.
    const Date trashedAt = entries[1].date;
    // The log file's own date is not before itself, so this predicate leaves it out. The cache's
    // line may match, but the cache is back in its place, so nothing is deleted.
    auto beforeKeepEnds =
        await(engine.purgeTrashed([&](const DeletionLogEntry& e) { return e.date < trashedAt; }));
    EXPECT_EQ(beforeKeepEnds, (DiskEngine::Purged{0, 0}));
    auto purged = await(engine.purgeTrashed(
        [&](const DeletionLogEntry& e) { return e.date < trashedAt + std::chrono::hours(24 * 7); }));
    EXPECT_EQ(purged.count, 1);
    EXPECT_GT(purged.bytes, 0);
    EXPECT_THAT(listedInTrash(home), testing::ElementsAre(other.native()));
    entries = await(engine.history(1));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mode, LogMode::purge);
    EXPECT_EQ(entries[0].status, LogStatus::deleted);
    EXPECT_EQ(entries[0].path, log.native());
}

// Three items, each refused for a different reason, beside no item that may go, so both the result
// and the log must hold exactly three skips.
TEST(LiveEngine, RefusesOpenKeptAndChangedItemsAndLogsWhy) {
    EngineHome fixture;
    const fs::path& home = fixture.home;
    const fs::path open = home / "Library/Caches/com.example.busy";
    const fs::path kept = home / "Library/Caches/com.example.kept";
    const fs::path changed = home / "Library/Caches/com.example.changed.bin";
    writeFileOfSize(open / "data.db", 10'000);
    writeFileOfSize(kept / "data", 10'000);
    writeFileOfSize(changed, 10'000);
    fixture.keep = {kept.native()};
    // Built after the keep list is filled and on a defaults file of its own, so it shares no
    // stored state with the fixture's settings.
    AppSettings settings(
        Platform::UserDefaults(fixture.dir / "defaults/other.json"), [&] { return fixture.keep; },
        [](const std::vector<std::string>&) {}, home);

    // Holds the file open for the rest of the test. It must still be open while the engine runs
    // the removal.
    std::ifstream holder(open / "data.db");
    ASSERT_TRUE(holder.is_open());
    auto stale = candidate(changed);
    // Comes after the candidate took its stamp, so the file on disk no longer matches what was
    // chosen.
    TestSupport::setModified(changed, std::chrono::system_clock::now() - std::chrono::hours(5));

    LiveEngine engine(settings, fixture.environment);
    // Deletes for good rather than using the Trash, so an item wrongly let through would be
    // missing from the disk below.
    RemovalResult result =
        await(engine.remove({candidate(open), candidate(kept), stale}, RemovalMode::delete_));
    EXPECT_TRUE(result.trashed.empty());
    std::map<std::string, SkipReason::Kind> reasons;
    for (const auto& skipped : result.skipped) {
        // Collected by path, as the order in which items are refused does not matter here.
        reasons[skipped.candidate.url.native()] = skipped.reason.kind;
    }
    EXPECT_EQ(reasons,
              (std::map<std::string, SkipReason::Kind>{{open.native(), SkipReason::Kind::fileOpen},
                                                       {kept.native(), SkipReason::Kind::kept},
                                                       {changed.native(), SkipReason::Kind::changed}}));
    EXPECT_TRUE(fs::exists(open / "data.db"));
    EXPECT_TRUE(fs::exists(kept / "data"));
    EXPECT_TRUE(fs::exists(changed));

    std::map<std::string, std::string> logged;
    for (const auto& entry : await(engine.history(10))) {
        EXPECT_EQ(entry.status, LogStatus::skipped);
        logged[entry.path] = entry.reason.value_or("");
    }
    EXPECT_EQ(logged,
              (std::map<std::string, std::string>{
                  {open.native(), "fileOpen"}, {kept.native(), "kept"}, {changed.native(), "changed"}}));
}

TEST(LiveEngine, RemovedLaunchAgentsAreBootedOutAndAHungToolDoesNotHoldTheRemoval) {
    EngineHome fixture;
    const fs::path& home = fixture.home;
    const fs::path agents = home / "Library/LaunchAgents";
    auto plist = [](const std::string& label) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
               "version=\"1.0\"><dict><key>Label</key><string>" +
               label + "</string></dict></plist>\n";
    };
    struct Case {
        fs::path file;
        std::string contents;
        CleanupKind kind;
    };
    // Only the first two rows may yield a label. Every other row breaks one condition: the kind,
    // the lower-case extension, a label with a slash, an empty label, contents that are no
    // property list, and a place outside LaunchAgents.
    const std::vector<Case> cases = {
        {agents / "com.example.sync.plist", plist("com.example.sync"), CleanupKind::appLeftovers},
        {agents / "nested/com.example.deep.plist", plist("com.example.deep"), CleanupKind::appLeftovers},
        {agents / "com.example.cache.plist", plist("com.example.cache"), CleanupKind::appCaches},
        {agents / "com.example.upper.PLIST", plist("com.example.upper"), CleanupKind::appLeftovers},
        {agents / "com.example.slash.plist", plist("com/example"), CleanupKind::appLeftovers},
        {agents / "com.example.empty.plist", plist(""), CleanupKind::appLeftovers},
        {agents / "broken.plist", "not a property list", CleanupKind::appLeftovers},
        {home / "Library/Preferences/com.example.elsewhere.plist", plist("com.example.elsewhere"),
         CleanupKind::appLeftovers},
    };
    std::vector<CleanupCandidate> candidates;
    for (const auto& c : cases) {
        // Written first, because candidate() reads the file's stamp.
        writeFile(c.file, c.contents);
        candidates.push_back(candidate(c.file, c.kind));
    }
    // The tool records its arguments, then never ends on its own.
    const fs::path calls = fixture.dir / "launchctl.calls";
    // `exec` puts the sleep in the shell's place, so the process the engine started is the one
    // that hangs.
    TestSupport::writeFakeTool(fixture.environment.launchctl,
                               "echo \"$@\" >> '" + calls.native() + "'\nexec sleep 600\n");
    // Ends each call early. Without it the sleep of 600 seconds would outlast the two minutes that
    // await() allows.
    fixture.environment.launchctlTimeout = 1;
    // Switched off by the user, so that every one of these files may go.
    fixture.settings.setDisabledProtections({"loginItems", "preferences"});

    LiveEngine engine(fixture.settings, fixture.environment);
    // Asked while the files are still in place, since the labels are read from their contents.
    EXPECT_EQ(engine.launchAgentLabels(candidates),
              (LiveEngine::LaunchAgentLabels{{cases[0].file.native(), "com.example.sync"},
                                             {cases[1].file.native(), "com.example.deep"}}));

    RemovalResult result = await(engine.remove(candidates, RemovalMode::trash));
    // All eight go, although the tool hangs for the first two.
    EXPECT_EQ(result.trashed.size(), cases.size());

    const std::string uid = std::to_string(::getuid());
    // One call for each label, in the order of the candidates, and none for the other six files.
    EXPECT_EQ(TestSupport::readFile(calls),
              "bootout gui/" + uid + "/com.example.sync\nbootout gui/" + uid + "/com.example.deep\n");
}

TEST(LiveEngine, NothingRemovedStartsNoBootout) {
    EngineHome fixture;
    const fs::path agent = fixture.home / "Library/LaunchAgents/com.example.sync.plist";
    writeFile(
        agent,
        "<plist version=\"1.0\"><dict><key>Label</key><string>com.example.sync</string></dict></plist>");
    const fs::path calls = fixture.dir / "launchctl.calls";
    TestSupport::writeFakeTool(fixture.environment.launchctl, "echo \"$@\" >> '" + calls.native() + "'\n");
    // Keeping the agent makes the engine refuse it, and with nothing removed the tool must not be
    // called at all.
    fixture.keep = {agent.native()};
    AppSettings settings(
        Platform::UserDefaults(fixture.dir / "defaults/kept.json"), [&] { return fixture.keep; },
        [](const std::vector<std::string>&) {}, fixture.home);
    LiveEngine engine(settings, fixture.environment);
    RemovalResult result =
        await(engine.remove({candidate(agent, CleanupKind::appLeftovers)}, RemovalMode::delete_));
    EXPECT_TRUE(result.trashed.empty());
    ASSERT_EQ(result.skipped.size(), 1u);
    // The fake creates this file on its first call, so its absence proves that the tool never ran.
    EXPECT_FALSE(fs::exists(calls));
}

TEST(LiveEngine, EmptyingTheTrashMeasuresItAndLogsTheSize) {
    EngineHome fixture;
    writeFileOfSize(fixture.home / "a.bin", 120'000);
    runWithHome(fixture.home, "gio trash '" + (fixture.home / "a.bin").native() + "'");
    ASSERT_FALSE(TestSupport::namesIn(fixture.trash()).empty());
    // Measured before the emptying, as the file is gone afterwards. Allocated bytes are compared,
    // not the length.
    const std::int64_t size = TestSupport::allocated(fixture.trash() / "a.bin");

    LiveEngine engine(fixture.settings, fixture.environment);
    // A size known from earlier is stale: what was deleted is what emptying freed and logs.
    EXPECT_EQ(await(engine.emptyTrash(std::int64_t{1})), (DiskEngine::Emptied{true, size, {}}));
    EXPECT_TRUE(TestSupport::namesIn(fixture.trash()).empty());
    EXPECT_TRUE(listedInTrash(fixture.home).empty());
    auto entries = await(engine.history(5));
    // A single line: the move to the Trash was made by another program and is not in this log.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mode, LogMode::emptyTrash);
    EXPECT_EQ(entries[0].status, LogStatus::trashed);
    EXPECT_EQ(entries[0].bytes, size);
    EXPECT_EQ(entries[0].path, fixture.trash().native());

    std::vector<fs::path> opened;
    // Takes the place of the desktop's file manager and records the folder. A new engine is
    // needed, as the first was built without it.
    fixture.environment.openFolder = [&](const fs::path& folder) {
        opened.push_back(folder);
        return true;
    };
    LiveEngine opening(fixture.settings, fixture.environment);
    EXPECT_TRUE(opening.openTrash());
    EXPECT_THAT(opened, testing::ElementsAre(fixture.trash()));
}

// The Trash figure of a live scan is what emptying then deletes, however the home Trash stands and however
// many other volumes keep a Trash of the user's; a home Trash that emptying leaves alone never stops a scan.
TEST(LiveEngine, TheScansTrashFigureIsWhatEmptyingDeletes) {
    enum class HomeTrash { privateToTheUser, linkElsewhere, writableByAll, madeByAnotherUser };
    const std::vector<std::pair<HomeTrash, const char*>> homeTrashes = {
        {HomeTrash::privateToTheUser, "private"},
        {HomeTrash::linkElsewhere, "a link elsewhere"},
        {HomeTrash::writableByAll, "0777"},
        // Root for a user: the file manager once run with sudo. The tests run as root, so another user stands
        // in.
        {HomeTrash::madeByAnotherUser, "made by another user"},
    };
    const std::string uid = std::to_string(::getuid());
    for (const auto& [kind, name] : homeTrashes) {
        // Four states of the home Trash with none, one and two volumes make twelve runs, each on a
        // fresh home.
        for (int volumeCount = 0; volumeCount <= 2; ++volumeCount) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(volumeCount) + " volume Trash folders");
            EngineHome fixture;
            const fs::path data = fixture.home / ".local/share";
            fs::path homeTrash = data / "Trash";
            if (kind == HomeTrash::linkElsewhere) {
                // From here on `homeTrash` is the real folder behind the link, so the checks below
                // look at the files themselves.
                homeTrash = fixture.dir / "other-disk/Trash";
                fs::create_directories(data);
                fs::create_directories(homeTrash);
                fs::create_symlink(homeTrash, data / "Trash");
            }
            writeFileOfSize(homeTrash / "files/home.bin", 200'000);
            writeFile(homeTrash / "info/home.bin.trashinfo", "[Trash Info]\nPath=/x/home.bin\n");
            const std::int64_t homeBytes = TestSupport::allocated(homeTrash / "files/home.bin");
            if (kind == HomeTrash::writableByAll) {
                // chmod sets the exact mode; the process's file mask would trim one given at
                // creation.
                ASSERT_EQ(::chmod(homeTrash.c_str(), 0777), 0);
            }
            if (kind == HomeTrash::madeByAnotherUser) {
                for (const fs::path& step : {homeTrash, homeTrash / "files", homeTrash / "info"}) {
                    // Gives the folder to an owner other than the user running the tests, which
                    // takes root rights. It comes after the files are written.
                    ASSERT_EQ(::chown(step.c_str(), 65534, 65534), 0);
                }
            }
            // Of the four states only the private folder may be counted and emptied.
            const bool homeAccepted = kind == HomeTrash::privateToTheUser;

            std::vector<fs::path> volumes;
            // The volumes' files are added in the loop. With a private home Trash and two volumes
            // this is the sum of three allocated sizes, otherwise of the volumes' alone.
            std::int64_t expected = homeAccepted ? homeBytes : 0;
            for (int v = 1; v <= volumeCount; ++v) {
                const fs::path volume = fixture.dir / ("volume" + std::to_string(v));
                const fs::path trash = volume / (".Trash-" + uid);
                // A different size for each volume, so that a volume left out or counted twice
                // changes the sum.
                writeFileOfSize(trash / "files/item.bin", std::size_t(v) * 100'000);
                writeFile(trash / "info/item.bin.trashinfo", "[Trash Info]\nPath=item.bin\n");
                for (const fs::path& step : {trash, trash / "files", trash / "info"}) {
                    // Private to the user, so that the volumes' folders are accepted whatever the
                    // state of the home's.
                    ASSERT_EQ(::chmod(step.c_str(), 0700), 0);
                }
                expected += TestSupport::allocated(trash / "files/item.bin");
                volumes.push_back(volume);
            }
            fixture.environment.trashVolumes = volumes;
            LiveEngine engine(fixture.settings, fixture.environment);

            std::optional<std::int64_t> streamed;
            const std::optional<ScanSnapshot> snapshot = scanToTheEnd(engine, [&](const ScanEvent& event) {
                if (auto* size = std::get_if<ScanEvent::CategorySize>(&event.value);
                    size != nullptr && size->category == Category::trash) {
                    // Keeps the latest figure sent, which has to equal the one in the finished
                    // snapshot.
                    streamed = size->bytes;
                }
            });
            ASSERT_TRUE(snapshot.has_value()) << "the scan did not finish";
            ASSERT_TRUE(snapshot->categories.contains(Category::trash));
            const std::int64_t figure = snapshot->categories.at(Category::trash);
            EXPECT_EQ(figure, expected);
            EXPECT_EQ(streamed, figure);

            const DiskEngine::Emptied emptied = await(engine.emptyTrash(figure));
            // The figure shown by the scan must be the number of bytes freed, with no difference
            // for a folder that was left alone.
            EXPECT_EQ(emptied.bytes, figure);
            EXPECT_EQ(emptied.leftAlone.size(), homeAccepted ? 0u : 1u);
            // A refused home Trash keeps its file; an accepted one loses it.
            EXPECT_EQ(fs::exists(homeTrash / "files/home.bin"), !homeAccepted);
            for (const fs::path& volume : volumes) {
                EXPECT_TRUE(TestSupport::namesIn(volume / (".Trash-" + uid) / "files").empty());
            }
            // The log names a Trash folder emptying acted on, never the home's it left alone.
            std::vector<std::string> named;
            // Read straight from the file, without the engine in between.
            for (const DeletionLogEntry& line : DeletionLog(fixture.support / "deletions.log").recent(10)) {
                if (line.mode == LogMode::emptyTrash) {
                    named.push_back(line.path);
                }
            }
            // One line covers the whole emptying. It names the home Trash when that was accepted,
            // else the first volume's files folder, and without either there is no line.
            if (homeAccepted) {
                EXPECT_EQ(named, std::vector<std::string>{fixture.trash().native()});
            } else if (!volumes.empty()) {
                EXPECT_EQ(named,
                          std::vector<std::string>{(volumes.front() / (".Trash-" + uid) / "files").native()});
            } else {
                EXPECT_TRUE(named.empty()) << named.front();
            }
        }
    }
}

TEST(LiveEngine, DuplicatesAreSearchedInTheLargeFileRootsAndPictures) {
    EngineHome fixture;
    const fs::path& home = fixture.home;
    // Three files have the same contents, but the one in Other lies outside the searched folders.
    // The small pair is also identical and falls out for being 999,999 bytes, one below the size
    // that is still found.
    writeFileOfSize(home / "Pictures/a.jpg", 1'000'000, 'p');
    writeFileOfSize(home / "Documents/a copy.jpg", 1'000'000, 'p');
    writeFileOfSize(home / "Downloads/small.bin", 999'999, 's');
    writeFileOfSize(home / "Desktop/small copy.bin", 999'999, 's');
    writeFileOfSize(home / "Other/a.jpg", 1'000'000, 'p');

    LiveEngine engine(fixture.settings, fixture.environment);
    auto groups = await(engine.findDuplicates());
    ASSERT_EQ(groups.size(), 1u);
    const std::vector<std::string> files = pathsOf(groups[0]);
    // In any order, as the test makes no claim about which copy comes first.
    EXPECT_THAT(files, testing::UnorderedElementsAre((home / "Pictures/a.jpg").native(),
                                                     (home / "Documents/a copy.jpg").native()));

    auto cancelled = engine.findDuplicates();
    // Cancelled straight after the start. The future still has to end, without handing over a
    // partial result.
    cancelled.cancel();
    finished(cancelled);
    EXPECT_TRUE(cancelled.isCanceled());
    EXPECT_EQ(cancelled.resultCount(), 0);
}

// The desktop's own pictures folder is searched for duplicates as Pictures is, though it is no large-file
// root.
TEST(LiveEngine, DuplicatesAreSearchedInTheDesktopsPicturesFolder) {
    EngineHome fixture;
    const fs::path& home = fixture.home;
    // The desktop's own file naming the user's folders, with $HOME standing for the home.
    writeFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    writeFileOfSize(home / "Bilder/b.png", 1'000'000, 'b');
    writeFileOfSize(home / "Documents/b copy.png", 1'000'000, 'b');

    LiveEngine engine(fixture.settings, fixture.environment);
    auto groups = await(engine.findDuplicates());
    ASSERT_EQ(groups.size(), 1u);
    const std::vector<std::string> files = pathsOf(groups[0]);
    EXPECT_THAT(files, testing::UnorderedElementsAre((home / "Bilder/b.png").native(),
                                                     (home / "Documents/b copy.png").native()));
}

TEST(LiveEngine, EvictionChecksEveryFileAndLogsEachOutcome) {
    EngineHome fixture;
    const fs::path drive = fixture.home / "Library/Mobile Documents/com~apple~CloudDocs";
    writeFileOfSize(drive / "kept.mov", 1000);
    writeFileOfSize(drive / "movie.mov", 1000);
    // One file is kept and the other allowed, so that a single call gives both outcomes.
    fixture.keep = {(drive / "kept.mov").native()};
    AppSettings settings(
        Platform::UserDefaults(fixture.dir / "defaults/evict.json"), [&] { return fixture.keep; },
        [](const std::vector<std::string>&) {}, fixture.home);
    LiveEngine engine(settings, fixture.environment);

    EXPECT_EQ(await(engine.evictICloudDownloads({})), 0);
    // An empty request must not even create the log.
    EXPECT_FALSE(fs::exists(fixture.support / "deletions.log"));

    // This system keeps no iCloud copies: nothing is safe to evict, so the allowed file fails.
    std::vector<CloudFile> files = {{drive / "kept.mov", 1000, std::nullopt},
                                    {drive / "movie.mov", 2000, std::nullopt}};
    EXPECT_EQ(await(engine.evictICloudDownloads(files)), 0);
    auto entries = await(engine.history(10));
    ASSERT_EQ(entries.size(), 2u);
    // Both lines carry the date of the one operation, so their order comes from their place in the
    // log and not from the time.
    EXPECT_EQ(entries[0].date, entries[1].date);
    // Newest first: the failure was written after the skip.
    EXPECT_EQ(entries[1], (DeletionLogEntry{entries[1].date, LogMode::evict, 1000, LogStatus::skipped,
                                            (drive / "kept.mov").native(), std::nullopt, std::nullopt}));
    EXPECT_EQ(entries[0], (DeletionLogEntry{entries[0].date, LogMode::evict, 2000, LogStatus::failed,
                                            (drive / "movie.mov").native(), std::nullopt, std::nullopt}));
    // A failed eviction leaves the local copy alone.
    EXPECT_TRUE(fs::exists(drive / "movie.mov"));
}

TEST(LiveEngine, ScanExtrasListTemporaryItemsBeforeLeftovers) {
    TempDir dir;
    const fs::path home = dir / "home";
    const fs::path tmp = dir / "tmp";
    const Date old = std::chrono::system_clock::now() - std::chrono::hours(24 * 90);
    writeFileOfSize(tmp / "build-output.bin", 1'500'000);
    // Both items are dated 90 days back, because fresh ones may still be in use and would not be
    // offered.
    TestSupport::setModified(tmp / "build-output.bin", old);
    writeFileOfSize(home / "Library/Caches/com.gone.app/data", 100'000);
    TestSupport::setModifiedTree(home / "Library/Caches/com.gone.app", old);

    FileScanner scanner;
    // No application folders are given and the registry is inert, so nothing installed can claim
    // com.gone.app and its cache counts as a leftover.
    WrenbaseDirect::Uninstaller uninstaller(home, std::vector<fs::path>{}, std::vector<fs::path>{}, scanner,
                                            WrenbaseDirect::AppRegistry::inert(), 2'592'000);
    std::vector<WrenbaseDirect::TempFilesFinder::Root> roots = {{tmp, std::nullopt}};
    // The path to the developer tool leads nowhere, which keeps the tool out of the extras on
    // every machine.
    auto extras = LiveEngine::scanExtras(uninstaller, 24, {}, roots, "/nonexistent/xcode-select", {});
    EXPECT_THAT(paths(extras), testing::ElementsAre((tmp / "build-output.bin").native(),
                                                    (home / "Library/Caches/com.gone.app").native()));

    std::stop_source stopped;
    // Requested before the call, so the search has to notice the stop by itself and give nothing
    // back, not the items it would find first.
    stopped.request_stop();
    EXPECT_TRUE(
        LiveEngine::scanExtras(uninstaller, 24, {}, roots, "/nonexistent/xcode-select", stopped.get_token())
            .empty());
}

TEST(LiveEngine, SimulatorListsFailWhenTheToolCannotListAndAreEmptyWithoutIt) {
    EngineHome fixture;
    const fs::path developer = fixture.dir / "Developer";
    // An executable simctl in the developer folder is what makes the tools count as present. Its
    // contents do not matter, as the answers come from the fake xcrun.
    writeFile(developer / "usr/bin/simctl", "#!/bin/sh\n");
    ::chmod((developer / "usr/bin/simctl").c_str(), 0755);
    fixture.environment.simulators.xcodeSelect = (fixture.dir / "xcode-select").native();
    fixture.environment.simulators.xcrun = (fixture.dir / "xcrun").native();
    TestSupport::writeFakeTool(fixture.environment.simulators.xcodeSelect,
                               "echo '" + developer.native() + "'\n");
    // The tool is there but answers with nothing it can be read from.
    TestSupport::writeFakeTool(fixture.environment.simulators.xcrun, "echo 'simctl: error'\nexit 1\n");
    LiveEngine engine(fixture.settings, fixture.environment);
    // The error must reach the caller: an empty list here would look like a machine without
    // simulators.
    EXPECT_THROW(finished(engine.simulatorDevices()).result(), WrenbaseDirect::SimulatorListingError);
    EXPECT_THROW(finished(engine.simulatorRuntimes()).result(), WrenbaseDirect::SimulatorListingError);

    // Without the tool there is nothing to list, and that is no error.
    fixture.environment.simulators.xcodeSelect = (fixture.dir / "missing").native();
    LiveEngine without(fixture.settings, fixture.environment);
    EXPECT_TRUE(await(without.simulatorDevices()).empty());
    EXPECT_TRUE(await(without.simulatorRuntimes()).empty());
}

TEST(LiveEngine, TheFirstHistoryQuerySettlesADeletionCutShortBeforeTheStartOnce) {
    EngineHome fixture;
    writeFileOfSize(fixture.home / ".cache/left/a", 8192);
    const Wrenbase::DeletionLog log(fixture.support / "deletions.log");
    // Before the engine's start, so the line belongs to an earlier process and not to a deletion
    // now running.
    const auto before = std::chrono::system_clock::now() - std::chrono::minutes(5);
    // What a process killed during its deletion leaves: the start line and no outcome.
    log.append({Wrenbase::DeletionLogEntry{
        before, LogMode::delete_, 1'000'000, Wrenbase::InterruptedDeletion::started,
        (fixture.home / ".cache/left").native(), std::nullopt, std::nullopt}});

    LiveEngine engine(fixture.settings, fixture.environment);
    auto entries = await(engine.history(10));
    // The first query added an outcome to the start line. The folder is still there, so the
    // outcome is a partly done deletion.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].status, Wrenbase::InterruptedDeletion::partlyDone);
    // What remains is measured on disk, not taken from the 1,000,000 bytes of the start line.
    EXPECT_EQ(Wrenbase::InterruptedDeletion::bytesLeft(entries[0]),
              Wrenbase::InterruptedDeletion::allocatedBytes((fixture.home / ".cache/left").native()));
    // Later queries and a second start add nothing.
    EXPECT_EQ(await(engine.history(10)).size(), 2u);
    LiveEngine restarted(fixture.settings, fixture.environment);
    EXPECT_EQ(await(restarted.history(10)).size(), 2u);
}

// A removed user unit is stopped and disabled on the user's bus (a private one here), a failure logged.
TEST(LiveEngine, RemovedUserUnitsAreStoppedAndDisabled) {
    EngineHome fixture;
    // Declared before the scoped variable that points to it, so the bus outlives its address in
    // the environment.
    TestSupport::PrivateBus bus;
    const std::string address = bus.address().toStdString();
    ASSERT_FALSE(address.empty());
    TestSupport::ScopedEnvironment busAddress("DBUS_SESSION_BUS_ADDRESS", address.c_str());
    TestSupport::ScopedEnvironment configHome("XDG_CONFIG_HOME", nullptr);
    const fs::path units = fixture.home / ".config/systemd/user";
    writeFile(units / "org.example.Sync.service", "[Service]\nExecStart=/opt/sync\n");
    writeFile(units / "org.example.Broken.timer", "[Timer]\n");
    // Neither this text file nor the autostart entry below is a unit. They are removed like the
    // others but must cause no call of the tool.
    writeFile(units / "notes.txt", "not a unit");
    writeFile(fixture.home / ".config/autostart/org.example.Sync.desktop", "[Desktop Entry]\n");
    // The tool records its arguments and the bus it was given; it fails for the timer.
    const fs::path calls = fixture.dir / "systemctl.calls";
    fixture.environment.systemctl = (fixture.dir / "systemctl").native();
    // In `--user disable --now -- org.example.Broken.timer` the unit is the fifth argument, so the
    // case on "$5" fails for the timer alone.
    TestSupport::writeFakeTool(fixture.environment.systemctl,
                               "echo \"$DBUS_SESSION_BUS_ADDRESS $*\" >> '" + calls.native() +
                                   "'\ncase \"$5\" in *.timer) exit 1 ;; esac\n");
    // Both protections cover these paths and would otherwise have the files refused.
    fixture.settings.setDisabledProtections({"loginItems", "configs"});
    std::vector<CleanupCandidate> candidates;
    for (const fs::path& file :
         {units / "org.example.Sync.service", units / "org.example.Broken.timer", units / "notes.txt",
          fixture.home / ".config/autostart/org.example.Sync.desktop"}) {
        candidates.push_back(candidate(file, CleanupKind::appLeftovers));
    }

    LiveEngine engine(fixture.settings, fixture.environment);
    RemovalResult result = await(engine.remove(candidates, RemovalMode::trash));
    EXPECT_EQ(result.trashed.size(), 4u);
    // Two calls for four removed files, in the order of the candidates. The failure for the timer
    // comes last here, but the files are in the Trash either way.
    EXPECT_EQ(TestSupport::readFile(calls), address + " --user disable --now -- org.example.Sync.service\n" +
                                                address +
                                                " --user disable --now -- org.example.Broken.timer\n");
    auto history = await(engine.history(10));
    auto failure = std::find_if(history.begin(), history.end(), [](const DeletionLogEntry& entry) {
        return entry.status == LogStatus::failed;
    });
    ASSERT_NE(failure, history.end());
    // The failed disabling has a log line of its own under the unit's path, next to the line for
    // its removal.
    EXPECT_EQ(failure->path, (units / "org.example.Broken.timer").native());
    EXPECT_EQ(failure->reason, "error:systemctl disable failed");
}

// Standing refusals are judged again under the settings in force now.
TEST(LiveEngine, StandingRefusalsFollowTheKeepList) {
    EngineHome fixture;
    writeFile(fixture.home / ".cache/editor/a", "x");
    writeFile(fixture.home / ".cache/viewer/a", "x");
    CleanupCandidate editor = candidate(fixture.home / ".cache/editor");
    // The two candidates are set against the settings: the editor carries a refusal that no longer
    // applies, and the viewer has none although it is now kept.
    editor.refusal = SkipReason::kept().code();
    editor.preselected = false;
    const CleanupCandidate viewer = candidate(fixture.home / ".cache/viewer");
    // The tilde stands for the temporary home.
    fixture.settings.setKeepPaths({"~/.cache/viewer"});

    LiveEngine engine(fixture.settings, fixture.environment);
    const auto judged = await(engine.judgeStandingRefusals({editor, viewer}));
    // Both come back, in the order given: judging changes the marks and drops no candidate.
    ASSERT_EQ(judged.size(), 2u);
    EXPECT_FALSE(judged[0].refusal) << "no longer kept";
    EXPECT_EQ(judged[1].refusal, SkipReason::kept().code());
    // A new refusal also takes the tick away, so a kept item is not offered for removal.
    EXPECT_FALSE(judged[1].preselected);
}
