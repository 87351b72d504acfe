/*
 * Runs whole scans over fixture homes and checks the two results of a run: the events emitted on
 * the way and the snapshot at the end. A scan announces the home, measures the categories in
 * several passes, derives system data last and then merges the candidates of the finders with
 * those of the engine. The tests call it either directly through runScan, recording the events, or
 * through events, which delivers them on another thread and reports the end to a callback.
 * Promises and atomics hand values between those threads, and a stream is waited for before its
 * results are read.
 */
#include "Wrenbase/Rules/ScanCoordinator.h"
#include "Platform/Trash.h"
#include "Support/ChildProcess.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Scan/CategoryClassifier.h"
#include "Wrenbase/Scan/Volume.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// These dates follow the real clock, as the coordinator is given none here: 800 days is old enough
// for the large-file rule and 2 days for the idle rules of projects and build data.
const Date longAgo = std::chrono::system_clock::now() - 24h * 800;
const Date daysAgo = std::chrono::system_clock::now() - 24h * 2;

// One MiB keeps the fixtures of a few hundred KiB out of the large files, so they show up under
// their own rules only.
constexpr std::int64_t largeFileMin = 1 << 20;

ScanCoordinator coordinator(const fs::path& home, ScanCoordinator::TrashSize trashSize = {},
                            ScanCoordinator::ExtraCandidates extras = {}) {
    // Without explicit roots the settings derive the large-file folders from this home, so the
    // real home of the user running the tests is not searched.
    ScanSettings settings({home / "Projects"}, largeFileMin, std::nullopt, home);
    return ScanCoordinator(home, settings, FileScanner{}, std::move(trashSize), std::move(extras));
}

// Everything one run emitted, in order; safe to fill from the scanner's threads.
struct Recorder {
    std::mutex mutex;
    std::vector<ScanEvent> events;

    // The returned function holds a pointer to this recorder, which therefore has to outlive the
    // run.
    ScanCoordinator::Emit emit() {
        return [this](const ScanEvent& event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
        };
    }
    // Reads the events without the lock, so call it after the run has ended and nothing is being
    // added.
    std::vector<ScanEvent::CategorySize> categories() const {
        std::vector<ScanEvent::CategorySize> sizes;
        for (const auto& event : events) {
            if (const auto* size = std::get_if<ScanEvent::CategorySize>(&event.value)) {
                sizes.push_back(*size);
            }
        }
        return sizes;
    }
};

std::vector<Category> categoryOrder(const std::vector<ScanEvent::CategorySize>& sizes) {
    std::vector<Category> order;
    for (const auto& size : sizes) {
        order.push_back(size.category);
    }
    return order;
}

// The order in which the category sizes must be emitted. System data stands last because it is
// computed from the volume and the categories before it.
const std::vector<Category> barOrder = {Category::apps,   Category::developer, Category::photos,
                                        Category::movies, Category::documents, Category::music,
                                        Category::caches, Category::trash,     Category::systemData};

// A compact account of the Trash and the two category sets of one run, for answers across processes.
std::string trashAccount(const ScanSnapshot& snapshot, const Recorder& recorder) {
    std::ostringstream out;
    auto trash = snapshot.categories.find(Category::trash);
    out << "trash="
        << (trash == snapshot.categories.end() ? std::string("none") : std::to_string(trash->second));
    int events = 0;
    // Counts how often a size for the Trash was emitted, which tells a Trash of unknown size (no
    // event, "none") from an empty one (one event, 0).
    for (const auto& size : recorder.categories()) {
        events += size.category == Category::trash ? 1 : 0;
    }
    out << " events=" << events << " unreadable=";
    for (Category category : snapshot.unreadable) {
        out << toRaw(category) << ",";
    }
    out << " partial=";
    for (Category category : snapshot.partial) {
        out << toRaw(category) << ",";
    }
    // Needs at least one recorded category, since back() on an empty list is undefined.
    out << " last=" << toRaw(recorder.categories().back().category);
    return out.str();
}

// The pointer leads into the given list and is valid as long as that list is; null means that no
// candidate has this exact path.
const CleanupCandidate* byURL(const std::vector<CleanupCandidate>& candidates, const fs::path& url) {
    for (const auto& candidate : candidates) {
        if (candidate.url == url) {
            return &candidate;
        }
    }
    return nullptr;
}

} // namespace

TEST(ScanSettings, LargeFileRoots) {
    // Nothing is created under this path, so the roots are a matter of names here and do not
    // depend on existing folders.
    const fs::path home = "/Users/ann";
    struct Case {
        const char* name;
        std::optional<std::vector<fs::path>> given;
        std::vector<fs::path> expected;
    };
    // Absent and empty differ: without a value the standard folders are filled in, while an empty
    // list is a decision to search nowhere.
    const Case cases[] = {
        {"absent: the six home folders, Videos beside Movies, and no Pictures",
         std::nullopt,
         {home / "Documents", home / "Downloads", home / "Desktop", home / "Movies", home / "Music",
          home / "Videos"}},
        {"an empty list stays empty", std::vector<fs::path>{}, {}},
        {"a given list stays as given", std::vector<fs::path>{"/Volumes/Media"}, {"/Volumes/Media"}},
    };
    for (const auto& c : cases) {
        ScanSettings settings({home / "Code"}, 42, c.given, home);
        EXPECT_EQ(settings.largeFileRoots, c.expected) << c.name;
        EXPECT_EQ(settings.projectRoots, std::vector<fs::path>{home / "Code"}) << c.name;
        EXPECT_EQ(settings.largeFileMinBytes, 42) << c.name;
    }
}

// A macOS-shaped home with something for every finder, scanned end to end.
TEST(ScanCoordinator, ScansAFixtureHomeEndToEnd) {
    // The sizes of the rule fixtures differ clearly (200, 100, 50 and 10 KiB), because the merged
    // list below is checked in order and the rules sort by size.
    TempDir dir;
    const fs::path home = dir.path();
    // Built-in rules: two caches, a log folder and an idle DerivedData folder.
    writeFileOfSize(home / "Library/Caches/com.example.app/data.bin", 200 * 1024);
    writeFileOfSize(home / "Library/Caches/Google/blob.bin", 50 * 1024);
    writeFileOfSize(home / "Library/Logs/Tool/run.log", 10 * 1024);
    writeFileOfSize(home / "Library/Developer/Xcode/DerivedData/App-abc/Build/x.o", 100 * 1024);
    // Two days without a change make the build folder idle; freshly written it would still be in
    // use.
    setModifiedTree(home / "Library/Developer/Xcode/DerivedData", daysAgo);
    // Application Support caches: one big enough to offer, one too small.
    writeFileOfSize(home / "Library/Application Support/Slack/Cache/data.bin", 5'200'000);
    // Empty, so it adds nothing worth offering, but it belongs to the same app and has to appear
    // as a companion.
    fs::create_directories(home / "Library/Application Support/Slack/GPUCache");
    writeFileOfSize(home / "Library/Application Support/Tiny/GPUCache/data.bin", 64 * 1024);
    // An idle project with installed packages.
    writeFile(home / "Projects/web/package.json", "{}");
    writeFileOfSize(home / "Projects/web/node_modules/left-pad/index.js", 30 * 1024);
    setModifiedTree(home / "Projects", daysAgo);
    // A model in the Hugging Face store (below ~/.cache, the user cache folder).
    writeFileOfSize(home / ".cache/huggingface/hub/models--acme--tiny/blobs/b1", 60 * 1024);
    // A large file nobody opened for two years.
    writeFileOfSize(home / "Documents/archive.bin", 3 << 20);
    setModified(home / "Documents/archive.bin", longAgo);
    writeFileOfSize(home / "Documents/notes.txt", 4096);
    writeFileOfSize(home / "Music/song.mp3", 80 * 1024);
    // The Trash with content.
    const fs::path trash = Platform::trashFolder(home);
    writeFileOfSize(trash / "old.txt", 12 * 1024);
    // Extras of the engine: one of its own, one the rules offer too, one inside a rules candidate.
    writeFileOfSize(home / "tmp/engine-item", 8192);
    // Only the first of the three should survive. The second repeats a path of the rules, whose
    // entry and kind win; the third lies inside the offered Google folder and would be counted
    // twice.
    auto extras = [&] {
        return std::vector<CleanupCandidate>{
            CleanupCandidate(home / "tmp/engine-item", 8192, CleanupKind::tempFiles,
                             RebuildCost::recreatable),
            CleanupCandidate(home / "Library/Caches/com.example.app", 1, CleanupKind::appLeftovers,
                             RebuildCost::irreversible),
            CleanupCandidate(home / "Library/Caches/Google/blob.bin", 1, CleanupKind::appLeftovers,
                             RebuildCost::irreversible),
        };
    };
    std::atomic<int> trashAsked = 0;
    // Answers 1, a size no filled Trash here could have, so using it by mistake would show. The
    // counter is atomic because the question may come from another thread.
    auto trashSize = [&]() -> std::optional<std::int64_t> {
        ++trashAsked;
        return 1;
    };

    Recorder recorder;
    ScanSnapshot snapshot = coordinator(home, trashSize, extras).runScan(home, recorder.emit());

    // The event sequence: progress for the home first, then the categories in bar order, system data last.
    ASSERT_FALSE(recorder.events.empty());
    const auto* first = std::get_if<ScanEvent::Progress>(&recorder.events.front().value);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path, home.native());
    EXPECT_EQ(first->scannedBytes, 0);
    // Finished belongs to the stream; runScan hands its snapshot back as the return value instead.
    for (const auto& event : recorder.events) {
        EXPECT_FALSE(std::holds_alternative<ScanEvent::Finished>(event.value));
    }
    const auto sizes = recorder.categories();
    EXPECT_EQ(categoryOrder(sizes), barOrder);
    // What was announced and what the snapshot keeps must agree, or a display fed by events would
    // differ from the final result.
    for (const auto& size : sizes) {
        EXPECT_EQ(snapshot.categories.at(size.category), size.bytes) << toRaw(size.category);
    }
    EXPECT_EQ(trashAsked, 0); // the Trash pass measured its content
    EXPECT_EQ(snapshot.categories.at(Category::trash), FileScanner{}.size(trash));
    // Three roots feed this category on one home: the two Library folders and the hidden user
    // cache, which also holds the model store.
    EXPECT_EQ(snapshot.categories.at(Category::caches), FileScanner{}.size(home / "Library/Caches") +
                                                            FileScanner{}.size(home / "Library/Logs") +
                                                            FileScanner{}.size(home / ".cache"));
    EXPECT_EQ(snapshot.categories.at(Category::music), FileScanner{}.size(home / "Music"));
    // Recomputed from the snapshot's own numbers, so the check does not depend on how full the
    // machine's disk is.
    EXPECT_EQ(snapshot.categories.at(Category::systemData),
              CategoryClassifier::systemDataBytes(snapshot.volume.totalBytes, snapshot.volume.availableBytes,
                                                  snapshot.categories, snapshot.volume.reservedBytes));
    EXPECT_EQ(snapshot.volume.totalBytes, Volume::usage(home).totalBytes);
    EXPECT_TRUE(snapshot.unreadable.empty());
    EXPECT_TRUE(snapshot.partial.empty());
    EXPECT_TRUE(snapshot.folders.count((home / "Documents").native()));
    EXPECT_TRUE(snapshot.folders.count((home / "Library/Caches/com.example.app").native()));

    // The merged list: rules (size, then path), caches, project junk, large files, models, extras.
    struct Expected {
        fs::path url;
        CleanupKind kind;
    };
    const std::vector<Expected> expected = {
        {home / "Library/Caches/com.example.app", CleanupKind::appCaches},
        {home / "Library/Developer/Xcode/DerivedData/App-abc", CleanupKind::developerJunk},
        {home / "Library/Caches/Google", CleanupKind::appCaches},
        {home / "Library/Logs/Tool", CleanupKind::logs},
        {home / "Library/Application Support/Slack/Cache", CleanupKind::appCaches},
        {home / "Projects/web/node_modules", CleanupKind::developerJunk},
        {home / "Documents/archive.bin", CleanupKind::largeFiles},
        {home / ".cache/huggingface/hub/models--acme--tiny", CleanupKind::aiModels},
        {home / "tmp/engine-item", CleanupKind::tempFiles},
    };
    // Ends the test if the counts differ; the loop below indexes both lists with the same number.
    ASSERT_EQ(snapshot.candidates.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& candidate = snapshot.candidates[i];
        EXPECT_EQ(candidate.url, expected[i].url) << i;
        EXPECT_EQ(candidate.kind, expected[i].kind) << i;
        // The project finder leaves its sizes at 0, so a positive number here shows that the
        // coordinator measured them.
        EXPECT_GT(candidate.bytes, 0) << i;
        // The finders leave the stamp empty as well; the coordinator adds it, and reading it again
        // must give the same value because nothing touched the files since.
        EXPECT_TRUE(candidate.stamp.has_value()) << i;
        EXPECT_EQ(candidate.stamp, FileStamp::read(candidate.url)) << i;
    }
    // The rules' sizes came from the passes and equal a fresh measurement.
    const fs::path caches = home / "Library/Caches/com.example.app";
    EXPECT_EQ(byURL(snapshot.candidates, caches)->bytes, FileScanner{}.itemSizes({caches}).at(caches));
    // The Application Support group carries its companion and is measured with it.
    const auto* slack = byURL(snapshot.candidates, home / "Library/Application Support/Slack/Cache");
    EXPECT_EQ(slack->companions, std::vector<fs::path>{home / "Library/Application Support/Slack/GPUCache"});
    EXPECT_GE(slack->bytes, 5'000'000);
    // Three MiB are a whole number of blocks, which allows an exact comparison where other sizes
    // are rounded up.
    EXPECT_EQ(byURL(snapshot.candidates, home / "Documents/archive.bin")->bytes, 3 << 20);
}

// Leaving out the extras function must behave like one that returns nothing, both giving just the
// cache folder and the log file.
TEST(ScanCoordinator, MissingExtrasEqualAnEmptyList) {
    TempDir dir;
    const fs::path home = dir.path();
    writeFileOfSize(home / "Library/Caches/a/data.bin", 20000);
    writeFileOfSize(home / "Library/Logs/b.log", 9000);
    Recorder first;
    Recorder second;
    ScanSnapshot without = coordinator(home).runScan(home, first.emit());
    ScanSnapshot with =
        coordinator(home, {}, [] { return std::vector<CleanupCandidate>{}; }).runScan(home, second.emit());
    EXPECT_EQ(without.candidates, with.candidates);
    EXPECT_EQ(without.candidates.size(), 2u);
}

TEST(ScanCoordinator, AnEmptyReadableTrash) {
    struct Case {
        const char* name;
        bool hasTrashSize;
        std::optional<std::int64_t> answer;
        std::int64_t recorded;
    };
    // A Trash that can be read but looks empty is checked against the engine. Its answer replaces
    // the 0; without an answer the 0 stands, and the category is not marked unreadable.
    const Case cases[] = {
        {"the engine knows better", true, 123, 123},
        {"no engine measurement", false, std::nullopt, 0},
        {"the engine cannot tell", true, std::nullopt, 0},
    };
    TempDir dir;
    // The folder has to exist, because the case is an empty Trash and not a missing one.
    fs::create_directories(Platform::trashFolder(dir.path()));
    for (const auto& c : cases) {
        int asked = 0;
        // Stays empty in the second row, which stands for an engine that offers no measurement.
        ScanCoordinator::TrashSize trashSize;
        if (c.hasTrashSize) {
            trashSize = [&] {
                ++asked;
                return c.answer;
            };
        }
        Recorder recorder;
        ScanSnapshot snapshot = coordinator(dir.path(), trashSize).runScan(dir.path(), recorder.emit());
        EXPECT_EQ(snapshot.categories.at(Category::trash), c.recorded) << c.name;
        EXPECT_EQ(categoryOrder(recorder.categories()), barOrder) << c.name;
        EXPECT_EQ(asked, c.hasTrashSize ? 1 : 0) << c.name;
        EXPECT_FALSE(snapshot.unreadable.count(Category::trash)) << c.name;
    }
}

// The engine's own measure of the Trash takes the place of the Trash pass: it is asked once, beside the
// passes, and the Trash is not walked a second time; a measure that left part out makes the figure partial,
// and none makes it unreadable.
TEST(ScanCoordinator, TheEnginesTrashMeasureTakesThePlaceOfTheTrashPass) {
    struct Case {
        const char* name;
        std::optional<FinderTrashing::Measured> answer;
        std::string account;
    };
    const Case cases[] = {
        {"whole", FinderTrashing::Measured{123, false},
         "trash=123 events=1 unreadable= partial= last=systemData"},
        {"partial", FinderTrashing::Measured{456, true},
         "trash=456 events=1 unreadable= partial=trash, last=systemData"},
        {"unknown", std::nullopt, "trash=none events=0 unreadable=trash, partial= last=systemData"},
    };
    TempDir dir;
    const fs::path trash = Platform::trashFolder(dir.path());
    // Real content of another size than the answers below, so a walk of the Trash would give a
    // different figure.
    writeFileOfSize(trash / "project/notes.txt", 5000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> asked = 0;
        ScanSettings settings({dir / "Projects"}, largeFileMin, std::nullopt, dir.path());
        // The measure is the last argument; the plain Trash size and the extras before it are left
        // empty, so the figure can come from nowhere else.
        ScanCoordinator coordinator(dir.path(), settings, FileScanner{}, {}, {}, [&] {
            ++asked;
            return c.answer;
        });
        Recorder recorder;
        ScanSnapshot snapshot = coordinator.runScan(dir.path(), recorder.emit());
        EXPECT_EQ(trashAccount(snapshot, recorder), c.account);
        EXPECT_EQ(asked, 1);
        // Looks at the folder around the Trash folder, so even entering its parent is noticed.
        for (const auto& [folder, bytes] : snapshot.folders) {
            EXPECT_FALSE(folder.starts_with(trash.parent_path().native())) << "walked: " << folder;
        }
        for (const ScanEvent& event : recorder.events) {
            if (const auto* progress = std::get_if<ScanEvent::Progress>(&event.value)) {
                EXPECT_FALSE(progress->path.starts_with(trash.parent_path().native())) << progress->path;
            }
        }
    }
}

TEST(ScanCoordinator, UnreadableRootsAndRefusedFolders) {
    struct Case {
        const char* name;
        bool hasTrashSize;
        std::optional<std::int64_t> answer;
        std::string account;
    };
    // Desktop cannot be read and a folder in Documents is refused: documents is unreadable only. A refused
    // folder in Music makes music partial. The Trash root cannot be read either.
    const Case cases[] = {
        {"the engine measures the Trash", true, 123,
         "trash=123 events=1 unreadable=documents,trash, partial=music, last=systemData"},
        {"no engine measurement", false, std::nullopt,
         "trash=none events=0 unreadable=documents,trash, partial=music, last=systemData"},
        {"the engine cannot tell", true, std::nullopt,
         "trash=none events=0 unreadable=documents,trash, partial=music, last=systemData"},
    };
    TempDir dir;
    // The mode 0755 set next lets the unprivileged child enter the home; what it may not read is
    // closed one by one below.
    const fs::path home = dir.path();
    ::chmod(home.c_str(), 0755);
    writeFileOfSize(home / "Documents/readable.txt", 5000);
    writeFileOfSize(home / "Documents/private/secret.txt", 5000);
    writeFileOfSize(home / "Desktop/hidden.txt", 5000);
    writeFileOfSize(home / "Music/locked/song.mp3", 5000);
    const fs::path trash = Platform::trashFolder(home);
    fs::create_directories(trash);
    // Done after all files are written. Mode 0 does not stop root, so the scans below run as
    // another user.
    for (const fs::path& closed :
         {home / "Documents/private", home / "Desktop", home / "Music/locked", trash}) {
        ::chmod(closed.c_str(), 0);
    }
    for (const auto& c : cases) {
        // The whole scan takes place inside the call and comes back as text; the recorder and the
        // snapshot do not leave the child.
        auto answer = runAsNobody([&] {
            ScanCoordinator::TrashSize trashSize;
            if (c.hasTrashSize) {
                trashSize = [&] { return c.answer; };
            }
            Recorder recorder;
            ScanSnapshot snapshot = coordinator(home, trashSize).runScan(home, recorder.emit());
            return trashAccount(snapshot, recorder);
        });
        // No answer means that the child could not change its user, in which case the closed
        // folders might be readable and the comparison would prove nothing.
        if (!answer) {
            GTEST_SKIP() << "cannot drop privileges here";
        }
        EXPECT_EQ(*answer, c.account) << c.name;
    }
}

TEST(ScanCoordinator, AnUnreadableVolumeFailsBeforeAnyEvent) {
    TempDir dir;
    Recorder recorder;
    // The volume is asked before anything is emitted, so a failure leaves no half-started sequence
    // of events behind.
    EXPECT_THROW(coordinator(dir.path()).runScan(dir / "no/such/volume", recorder.emit()), std::exception);
    EXPECT_TRUE(recorder.events.empty());

    // Carries the outcome from the stream's thread to the test; the stream reports an error
    // through its end callback and does not throw it at the caller.
    std::promise<std::exception_ptr> ended;
    std::atomic<int> delivered = 0;
    auto stream = coordinator(dir.path())
                      .events(
                          dir / "no/such/volume", [&](const ScanEvent&) { ++delivered; },
                          [&](std::exception_ptr error) { ended.set_value(error); });
    stream->wait();
    auto error = ended.get_future().get();
    // Has to stop the test here, because rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), std::system_error);
    EXPECT_EQ(delivered, 0);
}

TEST(ScanCoordinator, StreamDeliversEveryEventInOrderThenFinished) {
    TempDir dir;
    const fs::path home = dir.path();
    writeFileOfSize(home / "Library/Caches/a/data.bin", 20000);
    writeFileOfSize(Platform::trashFolder(home) / "x", 4096);

    // The consumer holds its first event until the scan reached its very end: the scan must not wait for it.
    std::promise<void> scanReachedTheEnd;
    auto reached = scanReachedTheEnd.get_future();
    auto extras = [&] {
        // A second call would throw, as a promise takes one value, so the extras must be asked for
        // once per scan.
        scanReachedTheEnd.set_value();
        return std::vector<CleanupCandidate>{};
    };
    std::vector<ScanEvent> delivered; // touched by the delivery thread only until the end
    std::promise<std::exception_ptr> ended;
    bool waitedInTime = true;
    auto stream = coordinator(home, {}, extras)
                      .events(
                          home,
                          [&](const ScanEvent& event) {
                              if (delivered.empty()) {
                                  // Bounded, so a scan that waits for its consumer ends in a
                                  // failed expectation and not in a deadlock: the consumer would
                                  // be waiting for extras that are not asked for until it returns.
                                  waitedInTime = reached.wait_for(60s) == std::future_status::ready;
                              }
                              delivered.push_back(event);
                          },
                          [&](std::exception_ptr error) { ended.set_value(error); });
    stream->wait();
    EXPECT_TRUE(waitedInTime);
    // A null pointer is the sign of a normal end.
    EXPECT_EQ(ended.get_future().get(), nullptr);
    ASSERT_FALSE(delivered.empty());
    ASSERT_TRUE(std::holds_alternative<ScanEvent::Finished>(delivered.back().value));
    const auto& snapshot = std::get<ScanEvent::Finished>(delivered.back().value).snapshot;
    EXPECT_EQ(snapshot.candidates.size(), 1u);

    Recorder seen;
    // Goes through everything but the last event, which is the one Finished; writing i + 1 on the
    // left avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < delivered.size(); ++i) {
        EXPECT_FALSE(std::holds_alternative<ScanEvent::Finished>(delivered[i].value));
        // Needs no lock, because the stream has ended and no other thread is left to add events.
        seen.events.push_back(delivered[i]);
    }
    EXPECT_EQ(categoryOrder(seen.categories()), barOrder);
    EXPECT_EQ(std::get<ScanEvent::Progress>(delivered.front().value).path, home.native());
}

TEST(ScanCoordinator, AListenerThatStopsCancelsTheScan) {
    TempDir dir;
    const fs::path home = dir.path();
    fs::create_directories(Platform::trashFolder(home)); // an empty Trash: the engine is asked

    std::stop_source listener;
    std::promise<void> stopped;
    // Shared, so the Trash callback can keep a copy of its own and wait on it from the scan's
    // thread.
    auto stoppedFuture = stopped.get_future().share();
    std::atomic<int> extrasCalled = 0;
    std::atomic<int> afterStop = 0;
    std::promise<std::exception_ptr> ended;
    bool stoppedOnce = false;
    auto trashSize = [stoppedFuture]() -> std::optional<std::int64_t> {
        stoppedFuture.wait(); // the scan is still at the Trash when the listener leaves
        return 0;
    };
    auto extras = [&] {
        ++extrasCalled;
        return std::vector<CleanupCandidate>{};
    };
    auto stream = coordinator(home, trashSize, extras)
                      .events(
                          home,
                          [&](const ScanEvent&) {
                              // Counts events that arrive although the listener has left; events
                              // already queued at that moment must be dropped too.
                              if (stoppedOnce) {
                                  ++afterStop;
                                  return;
                              }
                              stoppedOnce = true;
                              // The stop comes before the promise. The other way round, the scan
                              // could leave the Trash, find no stop request yet and go on into the
                              // merge.
                              listener.request_stop();
                              stopped.set_value();
                          },
                          [&](std::exception_ptr error) { ended.set_value(error); }, listener.get_token());
    stream->wait();
    auto error = ended.get_future().get();
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), Cancelled);
    EXPECT_EQ(afterStop, 0);
    EXPECT_EQ(extrasCalled, 0); // the merge never started its children
}

TEST(ScanCoordinator, CancellingDuringTheMergeEndsWithoutSnapshot) {
    TempDir dir;
    const fs::path home = dir.path();
    // Large and old enough to be a candidate, so the large-file search has something to do when
    // the stop arrives.
    writeFileOfSize(home / "Documents/big.bin", 2 << 20);
    setModified(home / "Documents/big.bin", longAgo);
    std::stop_source stop;
    auto extras = [&] {
        stop.request_stop(); // while the large files and the other children are under way
        return std::vector<CleanupCandidate>{};
    };
    Recorder recorder;
    // Cancelling this late still throws: a merged list that is incomplete is not returned as a
    // snapshot.
    EXPECT_THROW(coordinator(home, {}, extras).runScan(home, recorder.emit(), stop.get_token()), Cancelled);
    // What was emitted before stands.
    EXPECT_EQ(categoryOrder(recorder.categories()), barOrder);

    std::promise<std::exception_ptr> ended;
    std::atomic<int> finished = 0;
    // A new source is needed, because a stop request cannot be taken back and the first one would
    // cancel this scan from the start.
    std::stop_source streamStop;
    auto streamExtras = [&] {
        streamStop.request_stop();
        return std::vector<CleanupCandidate>{};
    };
    auto stream = coordinator(home, {}, streamExtras)
                      .events(
                          home,
                          [&](const ScanEvent& event) {
                              finished += std::holds_alternative<ScanEvent::Finished>(event.value) ? 1 : 0;
                          },
                          [&](std::exception_ptr error) { ended.set_value(error); }, streamStop.get_token());
    stream->wait();
    auto error = ended.get_future().get();
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), Cancelled);
    // The consumer learns of the cancellation through the end callback alone and sees no Finished
    // event.
    EXPECT_EQ(finished, 0);
}

TEST(ScanCoordinator, DestroyingTheStreamStopsIt) {
    TempDir dir;
    // Declared outside the block so that it outlives the stream, whose end callback writes to it.
    std::promise<std::exception_ptr> ended;
    {
        // Nobody waits for this stream; leaving the block destroys it, and that has to bring the
        // scan to an end by itself.
        auto stream = coordinator(dir.path())
                          .events(
                              dir.path(), [](const ScanEvent&) {},
                              [&](std::exception_ptr error) { ended.set_value(error); });
    }
    // The end came exactly once: either the scan finished first or it was cancelled.
    auto error = ended.get_future().get();
    // Which of the two ends happens depends on timing, so both are accepted, but an error must be
    // a cancellation.
    if (error) {
        EXPECT_THROW(std::rethrow_exception(error), Cancelled);
    }
}

namespace {

// Allocated bytes of the files below a folder as du counts them (folders themselves hold no data).
std::int64_t diskUsage(const fs::path& folder) {
    // Asks for one total in bytes. The path sits in single quotes, so it must not contain one
    // itself.
    const std::string command = "du -sB1 -- '" + folder.native() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    // Every failure ends as -1, which cannot equal a measured size, so a missing du makes the
    // comparison fail visibly.
    long long bytes = -1;
    if (std::fscanf(pipe, "%lld", &bytes) != 1) {
        bytes = -1;
    }
    ::pclose(pipe);
    return bytes;
}

} // namespace

// A Linux-shaped home (no Library) scanned end to end: what the rules offer, and what the bar measures.
TEST(ScanCoordinatorLinuxHome, OffersWhatTheRulesSayAndMeasuresTheRoots) {
    TempDir dir;
    const fs::path home = dir.path();
    // Thirty days back, between the fresh files and longAgo, and old enough for the installer
    // rule.
    const Date old = std::chrono::system_clock::now() - 24h * 30;
    // No desktop entries: the machine's own installed programs must not decide what is ticked.
    ScopedEnvironment dataHome("XDG_DATA_HOME", (dir / "no-data").c_str());
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", (dir / "no-data").c_str());
    writeFileOfSize(home / ".cache/mozilla/firefox/cache2/entries/a", 300 * 1024);
    writeFileOfSize(home / ".cache/pip/http/b", 40 * 1024);
    setModifiedTree(home / ".cache/pip", old);
    writeFileOfSize(home / ".cache/ms-playwright/chromium-1/chrome", 90 * 1024);
    // This fresh cache and old-tool below, 800 days old, are expected with the same result: for an
    // ordinary cache folder the age does not decide.
    writeFileOfSize(home / ".cache/fresh-tool/c", 8 * 1024);
    writeFileOfSize(home / ".cache/old-tool/d", 8 * 1024);
    setModifiedTree(home / ".cache/old-tool", longAgo);
    writeFileOfSize(home / ".cache/spotify/Data/e", 16 * 1024);
    // Big enough to be offered. GPUCache beside it gets no entry of its own in the expected list,
    // and Local Storage is data of the program and must stay out.
    writeFileOfSize(home / ".config/Code/Cache/data", 5'200'000);
    fs::create_directories(home / ".config/Code/GPUCache");
    writeFileOfSize(home / ".config/Code/Local Storage/leveldb/f", 4096);
    writeFileOfSize(home / ".local/state/wireplumber/logs/g.log", 4096);
    writeFileOfSize(home / "Downloads/old.deb", 20 * 1024);
    writeFileOfSize(home / "Downloads/old.rpm", 20 * 1024);
    // This package and New.AppImage keep their present dates and must be missing from the result,
    // which shows that installers are judged by age.
    writeFileOfSize(home / "Downloads/new.deb", 20 * 1024);
    writeFileOfSize(home / "Downloads/Old.AppImage", 20 * 1024);
    writeFileOfSize(home / "Downloads/New.AppImage", 20 * 1024);
    for (const char* file : {"Downloads/old.deb", "Downloads/old.rpm", "Downloads/Old.AppImage"}) {
        setModified(home / file, old);
    }
    // Counts for the movies category but is far below one MiB and freshly written, so it is not
    // offered.
    writeFileOfSize(home / "Videos/clip.webm", 64 * 1024);
    writeFileOfSize(home / ".var/app/org.gnome.Maps/data/h", 12 * 1024);
    writeFileOfSize(Platform::trashFolder(home) / "gone.txt", 4096);

    Recorder recorder;
    ScanSnapshot snapshot = coordinator(home).runScan(home, recorder.emit());

    // Keyed by relative path, which sorts the offers the same way as the expected map; the order
    // of the merged list is checked in the test of the other home.
    std::map<std::string, const CleanupCandidate*> offered;
    for (const auto& candidate : snapshot.candidates) {
        // The pointers lead into the snapshot's list, which stays unchanged until the end of the
        // test.
        offered[fs::relative(candidate.url, home).native()] = &candidate;
    }
    struct Expected {
        CleanupKind kind;
        RebuildCost cost;
        bool preselected;
    };
    const std::map<std::string, Expected> expected = {
        {".cache/mozilla", {CleanupKind::appCaches, RebuildCost::automatic, true}},
        {".cache/ms-playwright", {CleanupKind::appCaches, RebuildCost::automatic, true}},
        {".cache/fresh-tool", {CleanupKind::appCaches, RebuildCost::automatic, true}},
        {".cache/old-tool", {CleanupKind::appCaches, RebuildCost::automatic, true}},
        {".cache/spotify", {CleanupKind::appCaches, RebuildCost::automatic, true}},
        {".cache/pip", {CleanupKind::developerJunk, RebuildCost::redownload, true}},
        {".config/Code/Cache", {CleanupKind::appCaches, RebuildCost::automatic, false}},
        {".local/state/wireplumber/logs", {CleanupKind::logs, RebuildCost::automatic, true}},
        {"Downloads/old.deb", {CleanupKind::installers, RebuildCost::redownload, false}},
        {"Downloads/old.rpm", {CleanupKind::installers, RebuildCost::redownload, false}},
        {"Downloads/Old.AppImage", {CleanupKind::installers, RebuildCost::redownload, false}},
    };
    std::vector<std::string> offeredPaths, expectedPaths;
    for (const auto& [path, candidate] : offered) {
        offeredPaths.push_back(path);
    }
    for (const auto& [path, what] : expected) {
        expectedPaths.push_back(path);
    }
    // Compares the bare paths first, so an entry too many or too few is reported by name before
    // the details are checked.
    EXPECT_EQ(offeredPaths, expectedPaths);
    for (const auto& [path, what] : expected) {
        // A missing path was already reported above and did not stop the test; at() would throw
        // for it.
        if (!offered.contains(path)) {
            continue;
        }
        const CleanupCandidate& candidate = *offered.at(path);
        EXPECT_EQ(candidate.kind, what.kind) << path;
        EXPECT_EQ(candidate.cost, what.cost) << path;
        // The editor's desktop entry is missing here, so its caches are offered unticked.
        EXPECT_EQ(candidate.preselected, what.preselected) << path;
    }
    CategoryClassifier classifier(home);
    EXPECT_EQ(classifier.classify(home / ".cache/mozilla"), Category::caches);
    // The data of a sandboxed app counts as apps, not as caches, and the comparison with du below
    // relies on the same assignment.
    EXPECT_EQ(classifier.classify(home / ".var/app/org.gnome.Maps"), Category::apps);

    // The bar's categories are what du says of their roots.
    const std::pair<Category, fs::path> roots[] = {
        {Category::caches, home / ".cache"},
        {Category::movies, home / "Videos"},
        {Category::apps, home / ".var/app"},
        {Category::trash, Platform::trashFolder(home)},
    };
    // Each of these categories has exactly one filled root in this fixture, so a single du figure
    // can stand for the whole category.
    for (const auto& [category, root] : roots) {
        EXPECT_EQ(snapshot.categories.at(category), diskUsage(root)) << toRaw(category);
    }
}
