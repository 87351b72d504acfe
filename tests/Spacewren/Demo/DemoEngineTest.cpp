/*
 * Drives the demo engine through scans, removals, emptying, put back, purging and the duplicate
 * search, and checks the invented figures to the byte. The engine keeps free space, Trash size,
 * freed bytes and a log, newest entry first, and the tests follow how each operation moves them
 * together. Time comes from two places: the fixture's clock, set by hand, dates the entries, while
 * real shortened waits are measured with a timer. ScanRun records the events of one scan so that
 * their order and spacing can be checked afterwards. The last tests cancel operations or destroy
 * the engine in the middle of a wait.
 */
#include "Spacewren/Demo/DemoEngine.h"

#include "DemoTesting.h"
#include "Platform/Trash.h"
#include "Spacewren/Demo/DemoData.h"
#include "Spacewren/Services/ExpandHome.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QMetaObject>

#include <gmock/gmock.h>

#include <cstdlib>
#include <set>
#include <string>
#include <variant>
#include <vector>

using namespace Spacewren;
using std::chrono::seconds;
using TestSupport::settled;
using TestSupport::timed;
using TestSupport::valueOf;
using TestSupport::waitUntil;
using Wrenbase::Category;
using Wrenbase::CleanupCandidate;
using Wrenbase::CleanupKind;
using Wrenbase::DeletionLogEntry;
using Wrenbase::LogMode;
using Wrenbase::LogStatus;
using Wrenbase::RebuildCost;
using Wrenbase::RemovalMode;
using Wrenbase::ScanEvent;

namespace {

using Fixture = TestSupport::DemoFixture;

// One delivered scan event, with when it arrived after scan() was called and whether the event loop turned
// since the previous one.
struct Arrival {
    ScanEvent event;
    std::int64_t elapsedMs = 0;
    bool loopTurned = false;
};

// Records one scan from the call to its end. The handlers capture this, so a run has to stay where
// it was built; the QObject member already rules out copying and moving.
struct ScanRun {
    std::unique_ptr<ScanStream> stream;
    std::vector<Arrival> arrivals;
    bool ended = false;
    bool failed = false;
    // Starts as true so that the first event, which has no predecessor, counts as one that came
    // after a turn of the loop.
    bool turned = true;
    QElapsedTimer started;
    QObject context; // what is still queued for this run goes with it

    explicit ScanRun(DemoEngine& engine) {
        // Started before scan() is called, so a measured time can come out longer than the
        // engine's waits but not shorter.
        started.start();
        stream = engine.scan();
        QObject::connect(stream.get(), &ScanStream::eventArrived, [this](const ScanEvent& event) {
            arrivals.push_back({event, started.elapsed(), turned});
            turned = false;
            // Queued, so it runs only when control is back in the event loop. An event sent
            // straight after this one, within the same turn, still finds turned false, and that is
            // how an event without a wait is recognised.
            QMetaObject::invokeMethod(
                &context, [this] { turned = true; }, Qt::QueuedConnection);
        });
        QObject::connect(stream.get(), &ScanStream::ended, [this] { ended = true; });
        QObject::connect(stream.get(), &ScanStream::failed, [this](std::exception_ptr) { failed = true; });
    }

    // Runs the event loop until the stream ends or fails, then takes the snapshot out of the last
    // event. If that event is of another kind, the result is a default snapshot, which the
    // callers' checks of sizes and candidates then reject.
    Wrenbase::ScanSnapshot finish() {
        EXPECT_TRUE(waitUntil([this] { return ended || failed; }));
        EXPECT_FALSE(failed);
        EXPECT_FALSE(arrivals.empty());
        const auto* finished = std::get_if<ScanEvent::Finished>(&arrivals.back().event.value);
        return finished != nullptr ? finished->snapshot : Wrenbase::ScanSnapshot{};
    }
};

std::int64_t trashCategory(const Wrenbase::ScanSnapshot& snapshot) {
    return snapshot.categories.at(Category::trash);
}

// The launch log's path is expected under the HOME of the running process, whereas the other paths
// in these tests are built from demoHome.
std::string logPathOfSpotify() {
    const char* value = std::getenv("HOME");
    return std::string(value) + "/Library/Caches/com.spotify.client";
}

// Kind and cost are the same for each test item, so the tests that use it vary just the path and
// the size.
CleanupCandidate candidate(const std::string& path, std::int64_t bytes) {
    return CleanupCandidate(path, bytes, CleanupKind::largeFiles, RebuildCost::irreversible);
}

} // namespace

TEST(DemoEngine, StartsWithTheFabricatedVolumeTrashAndLog) {
    Fixture f;
    EXPECT_EQ(f.engine.distribution(), Wrenbase::Distribution::direct);
    EXPECT_EQ(f.engine.volumeUsage(), (Wrenbase::VolumeUsage{512'000'000'000, 131'700'000'000}));
    EXPECT_EQ(f.engine.availableCapacity(), 131'700'000'000);
    EXPECT_EQ(f.engine.trashBytes(), 600'000'000);
    // The launch log tells of 17,600,000,000 deleted bytes, yet freedBytes starts at 0: it counts
    // what this engine frees, not what its invented history holds.
    EXPECT_EQ(f.engine.freedBytes(), 0);

    auto log = valueOf(f.engine.history(100));
    ASSERT_EQ(log.size(), 11u);
    std::int64_t total = 0;
    // Ages in weeks, smallest first, because history() returns the newest entry first. The sizes
    // below belong to the same positions.
    const std::vector<int> weeks{1, 3, 4, 6, 7, 9, 10, 12, 13, 14, 15};
    const std::vector<std::int64_t> bytes{400'000'000,   1'200'000'000, 800'000'000,   2'500'000'000,
                                          600'000'000,   3'100'000'000, 1'400'000'000, 900'000'000,
                                          4'200'000'000, 700'000'000,   1'800'000'000};
    std::set<std::int64_t> clockTimes;
    for (std::size_t i = 0; i < log.size(); ++i) {
        // Each entry at a clock time of its own, hours before the launch's.
        const std::int64_t earlier = ((weeks[i] - 1) * 4'919 + 1'800) % 21'600;
        // Week 1 gives 1,800 s, week 3 gives 2 * 4,919 + 1,800 = 11,638 s, and week 6 wraps from
        // 26,395 to 4,795 s. The remainder keeps the offset under six hours, and the set shows
        // after the loop that no two entries share one.
        clockTimes.insert(earlier);
        EXPECT_EQ(log[i], (DeletionLogEntry{TestSupport::demoLaunch - seconds(weeks[i] * 604'800 + earlier),
                                            LogMode::delete_, bytes[i], LogStatus::deleted,
                                            logPathOfSpotify(), std::nullopt, std::nullopt}))
            << i;
        total += log[i].bytes;
    }
    EXPECT_EQ(total, 17'600'000'000);
    EXPECT_EQ(clockTimes.size(), log.size());

    // A limit of zero or below gives an empty list rather than the whole log or an error.
    EXPECT_TRUE(valueOf(f.engine.history(0)).empty());
    EXPECT_TRUE(valueOf(f.engine.history(-3)).empty());
    // A smaller limit cuts off the old end, so the two newest entries remain in their order.
    EXPECT_EQ(valueOf(f.engine.history(2)), std::vector<DeletionLogEntry>(log.begin(), log.begin() + 2));
    EXPECT_EQ(f.engine.runningApps(), std::set<std::string>{"com.tinyspeck.slackmacgap"});
    EXPECT_TRUE(f.engine.openTrash());
}

TEST(DemoEngine, ScanWalksEveryCategoryInOrderThenSendsTheSnapshot) {
    Fixture f;
    ScanRun run(f.engine);
    const Wrenbase::ScanSnapshot snapshot = run.finish();

    // The expected order: each category's paths (each after a wait), then its size at once.
    std::vector<std::string> expected;
    // Running sum of the categories already sized. A progress event carries it without its own
    // category, so the paths of the first category report 0.
    std::int64_t scanned = 0;
    for (Category category : Wrenbase::allCategories) {
        // System data has no paths and sends no size of its own while scanning; its bytes show up
        // in the final snapshot alone. The streamed sizes therefore add up to 380,300,000,000 -
        // 88,600,000,000 = 291,700,000,000.
        if (category == Category::systemData) {
            continue;
        }
        for (std::string_view path : DemoData::demoScanPaths().at(category)) {
            expected.push_back("progress " + expandHome(path, TestSupport::demoHome).native() + " " +
                               std::to_string(scanned));
        }
        const std::int64_t bytes = DemoData::demoCategorySizes().at(category);
        expected.push_back("category " + std::string(Wrenbase::toRaw(category)) + " " +
                           std::to_string(bytes));
        scanned += bytes;
    }
    expected.push_back("finished");
    std::vector<std::string> seen;
    for (const Arrival& arrival : run.arrivals) {
        // Turns each event into one line of text in the same form as the expected list, so that a
        // single comparison covers kind, order and figures and a failure prints readable lines.
        std::visit(
            [&](const auto& value) {
                using Value = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, ScanEvent::Progress>) {
                    seen.push_back("progress " + value.path + " " + std::to_string(value.scannedBytes));
                } else if constexpr (std::is_same_v<Value, ScanEvent::CategorySize>) {
                    seen.push_back("category " + std::string(Wrenbase::toRaw(value.category)) + " " +
                                   std::to_string(value.bytes));
                } else {
                    seen.push_back("finished");
                }
            },
            arrival.event.value);
    }
    EXPECT_EQ(seen, expected);
    // 18 paths, 8 sizes without system data, and the snapshot make 27 events.
    EXPECT_EQ(expected.size(), 18u + 8u + 1u);
    // Events 0 to 25 come before the snapshot, and 25 is the size of the last category, so 24 is
    // the last path of the scan. It lies in the Trash and has to be mapped to the platform's
    // folder.
    EXPECT_EQ(std::get<ScanEvent::Progress>(run.arrivals[24].event.value).path,
              Platform::trashFolder(TestSupport::demoHome).native() + "/Old exports");

    // Every progress event and the snapshot come after their own wait, one wait after another: the k-th
    // waited event cannot arrive before k waits have passed. A size follows its last path without a wait.
    std::int64_t waited = 0;
    for (const Arrival& arrival : run.arrivals) {
        if (std::holds_alternative<ScanEvent::CategorySize>(arrival.event.value)) {
            // A size sent through a timer or a queued call would let the loop turn first and fail
            // here.
            EXPECT_FALSE(arrival.loopTurned) << "a category size waited";
            continue;
        }
        // Adds up the shortest possible arrival time: 14 ms for the first path, 28 ms for the
        // second, and 18 * 14 + 30 = 282 ms for the snapshot.
        waited += std::holds_alternative<ScanEvent::Progress>(arrival.event.value) ? 14 : 30;
        EXPECT_TRUE(arrival.loopTurned);
        // Only a lower bound is checked, since a busy machine may deliver late but a timer must
        // not fire early.
        EXPECT_GE(arrival.elapsedMs, waited);
    }

    EXPECT_EQ(snapshot.volume, (Wrenbase::VolumeUsage{512'000'000'000, 131'700'000'000}));
    EXPECT_EQ(snapshot.categories, DemoData::demoCategorySizes());
    std::int64_t sum = 0;
    for (const auto& [category, bytes] : snapshot.categories) {
        sum += bytes;
    }
    EXPECT_EQ(sum, 380'300'000'000);
    EXPECT_EQ(snapshot.categories.at(Category::systemData), 88'600'000'000);
    // The clock has not been moved in this test, so the snapshot carries the launch time.
    EXPECT_EQ(snapshot.date, TestSupport::demoLaunch);
    EXPECT_TRUE(snapshot.unreadable.empty());
    EXPECT_TRUE(snapshot.partial.empty());
    EXPECT_TRUE(snapshot.folders.empty());
    EXPECT_EQ(snapshot.candidates, DemoData::demoCandidates(TestSupport::demoHome, TestSupport::demoLaunch));
}

// Checks seven of the eighteen rows field by field and covers the others through the count, the
// byte total and the number of preselected ones. A changed row therefore shows up in the totals
// even if it is not listed here.
TEST(DemoEngine, CandidatesAreTheEighteenOfTheTable) {
    const auto candidates = DemoData::demoCandidates(TestSupport::demoHome, TestSupport::demoLaunch);
    ASSERT_EQ(candidates.size(), 18u);
    struct Row {
        std::size_t index;
        std::string path;
        std::int64_t bytes;
        CleanupKind kind;
        RebuildCost cost;
        bool preselected;
        // Seconds before the launch: 172,800 is two days, 25,920 is 7.2 hours and 43,200,000 is
        // 500 days.
        std::int64_t age;
    };
    // The index is the position in the engine's table, so reordering that table breaks these rows.
    // Preselection does not follow from the cost: rows 12 and 14 both have to be downloaded again,
    // yet only 14 is preselected.
    const std::vector<Row> rows{
        {0, "/Users/maren/Library/Caches/com.spotify.client", 12'400'000'000, CleanupKind::appCaches,
         RebuildCost::automatic, true, 172'800},
        {7, "/Users/maren/Library/Logs/DiagnosticReports", 1'500'000'000, CleanupKind::logs,
         RebuildCost::automatic, true, 172'800},
        {8, "/private/tmp/claude-501/scratchpad", 9'400'000'000, CleanupKind::tempFiles,
         RebuildCost::automatic, true, 25'920},
        {10, "/Users/maren/Library/Developer/Xcode/DerivedData/Tidepool-fkdjw", 7'900'000'000,
         CleanupKind::developerJunk, RebuildCost::slowerNextBuild, true, 1'036'800},
        {12, "/Users/maren/Documents/Code/old-landing/node_modules", 1'100'000'000,
         CleanupKind::developerJunk, RebuildCost::redownload, false, 3'456'000},
        {14, "/Users/maren/Downloads/Figma.dmg", 400'000'000, CleanupKind::installers,
         RebuildCost::redownload, true, 2'592'000},
        {17, "/Users/maren/Downloads/ubuntu-22.04.iso", 4'700'000'000, CleanupKind::largeFiles,
         RebuildCost::irreversible, false, 43'200'000},
    };
    for (const Row& row : rows) {
        const CleanupCandidate& c = candidates[row.index];
        EXPECT_EQ(c.url, row.path) << row.index;
        // The id is the path itself, so two candidates with one path could not be told apart by
        // id.
        EXPECT_EQ(c.id, row.path) << row.index;
        EXPECT_EQ(c.bytes, row.bytes) << row.index;
        EXPECT_EQ(c.kind, row.kind) << row.index;
        EXPECT_EQ(c.cost, row.cost) << row.index;
        EXPECT_EQ(c.preselected, row.preselected) << row.index;
        EXPECT_EQ(c.lastUsed, TestSupport::demoLaunch - seconds(row.age)) << row.index;
        EXPECT_FALSE(c.ownerBundleID || c.title || c.stamp) << row.index;
        EXPECT_TRUE(c.companions.empty()) << row.index;
    }
    std::int64_t total = 0;
    int preselected = 0;
    for (const CleanupCandidate& c : candidates) {
        total += c.bytes;
        preselected += c.preselected ? 1 : 0;
    }
    EXPECT_EQ(total, 110'900'000'000);
    // Four of the eighteen are left for the user to tick, among them rows 12 and 17 above.
    EXPECT_EQ(preselected, 14);
}

TEST(DemoEngine, TrashingEmptyingAndDeletingChangeVolumeTrashAndLogToTheByte) {
    Fixture f;
    // Kept to show later that new entries go on top and leave the old ones as they were.
    const auto launchLog = valueOf(f.engine.history(100));

    // To the Trash: the free space stays, the Trash grows, one entry per candidate on top, first one newest.
    f.clock = TestSupport::demoLaunch + seconds(60);
    const std::vector<CleanupCandidate> toTrash{candidate("/Users/maren/Movies/a.mov", 6'000'000'000),
                                                candidate("/Users/maren/Movies/b.mov", 4'000'000'000)};
    auto trashed = valueOf(f.engine.remove(toTrash, RemovalMode::trash));
    EXPECT_EQ(trashed, (Wrenbase::RemovalResult{toTrash, {}, {}, 0, std::nullopt}));
    EXPECT_EQ(f.engine.availableCapacity(), 131'700'000'000);
    // 600,000,000 from the launch plus 6,000,000,000 and 4,000,000,000.
    EXPECT_EQ(f.engine.trashBytes(), 10'600'000'000);
    auto log = valueOf(f.engine.history(100));
    ASSERT_EQ(log.size(), 13u);
    // Each names a place in the Trash, so the history can offer to put it back.
    const std::string trash = "/Users/maren/.local/share/Trash/files/";
    EXPECT_EQ(log[0], (DeletionLogEntry{f.clock, LogMode::trash, 6'000'000'000, LogStatus::trashed,
                                        "/Users/maren/Movies/a.mov", trash + "a.mov", std::nullopt}));
    EXPECT_EQ(log[1], (DeletionLogEntry{f.clock, LogMode::trash, 4'000'000'000, LogStatus::trashed,
                                        "/Users/maren/Movies/b.mov", trash + "b.mov", std::nullopt}));
    EXPECT_EQ(std::vector<DeletionLogEntry>(log.begin() + 2, log.end()), launchLog);

    // The next scan lists the same candidates and the grown Trash.
    {
        ScanRun run(f.engine);
        auto snapshot = run.finish();
        EXPECT_EQ(trashCategory(snapshot), 10'600'000'000);
        // The table is fixed: trashing removes nothing from it. The candidates' ages count from
        // the clock at the time of this scan, not from the launch, so the expected list is built
        // with f.clock.
        EXPECT_EQ(snapshot.candidates, DemoData::demoCandidates(TestSupport::demoHome, f.clock));
        EXPECT_EQ(snapshot.volume.availableBytes, 131'700'000'000);
    }

    // Emptying frees all of it and logs it once.
    f.clock = TestSupport::demoLaunch + seconds(120);
    // The 5 passed in has no effect on the figures: the result reports what the engine holds in
    // its Trash.
    EXPECT_EQ(valueOf(f.engine.emptyTrash(std::int64_t{5})), (DiskEngine::Emptied{true, 10'600'000'000, {}}));
    EXPECT_EQ(f.engine.trashBytes(), 0);
    EXPECT_EQ(f.engine.freedBytes(), 10'600'000'000);
    // 131,700,000,000 + 10,600,000,000 = 142,300,000,000, so the space gained by trashing arrives
    // here and not earlier.
    EXPECT_EQ(f.engine.volumeUsage(), (Wrenbase::VolumeUsage{512'000'000'000, 142'300'000'000}));
    log = valueOf(f.engine.history(1));
    // One entry stands for the whole Trash, with the folder as its path and no place to put
    // anything back from.
    EXPECT_EQ(log.front(), (DeletionLogEntry{f.clock, LogMode::emptyTrash, 10'600'000'000, LogStatus::trashed,
                                             Platform::trashFolder(TestSupport::demoHome).native(),
                                             std::nullopt, std::nullopt}));
    {
        ScanRun run(f.engine);
        auto snapshot = run.finish();
        EXPECT_EQ(trashCategory(snapshot), 0);
        EXPECT_EQ(snapshot.volume.availableBytes, 142'300'000'000);
        EXPECT_EQ(snapshot.candidates.size(), 18u);
    }

    // An empty Trash is still emptied and logged.
    EXPECT_TRUE(valueOf(f.engine.emptyTrash(std::nullopt)).logged);
    EXPECT_EQ(valueOf(f.engine.history(1)).front().bytes, 0);
    EXPECT_EQ(f.engine.freedBytes(), 10'600'000'000);

    // Deleting for good raises the free space at once.
    const std::vector<CleanupCandidate> toDelete{candidate("/Users/maren/Downloads/c.iso", 3'300'000'001)};
    valueOf(f.engine.remove(toDelete, RemovalMode::delete_));
    // 142,300,000,000 + 3,300,000,001, with no detour through the Trash, which stays at 0.
    EXPECT_EQ(f.engine.availableCapacity(), 145'600'000'001);
    EXPECT_EQ(f.engine.trashBytes(), 0);
    log = valueOf(f.engine.history(100));
    // 11 from the launch, 2 trashed, 2 emptyings and 1 deletion.
    ASSERT_EQ(log.size(), 16u);
    EXPECT_EQ(log[0].mode, LogMode::delete_);
    EXPECT_EQ(log[0].status, LogStatus::deleted);
    EXPECT_EQ(log[0].bytes, 3'300'000'001);
    EXPECT_EQ(log[0].path, "/Users/maren/Downloads/c.iso");
}

TEST(DemoEngine, RemovingNothingStillWaitsAndLogsNothing) {
    Fixture f;
    auto [future, ms] =
        timed<Wrenbase::RemovalResult>([&] { return f.engine.remove({}, RemovalMode::delete_); });
    EXPECT_GE(ms, 50); // 0.5 s at a tenth
    // An empty request gives the default result, neither an error nor a cancelled future.
    EXPECT_EQ(future.result(), Wrenbase::RemovalResult{});
    EXPECT_EQ(valueOf(f.engine.history(100)).size(), 11u);
    EXPECT_EQ(f.engine.availableCapacity(), 131'700'000'000);
}

TEST(DemoEngine, PutBackReplacesEveryEqualEntryByOneRestoredEntry) {
    Fixture f;
    const CleanupCandidate item = candidate("/Users/maren/Desktop/x.png", 7'000'000);
    // The clock stands still, so both entries have the same date as well as the same path and size
    // and compare equal.
    valueOf(f.engine.remove({item, item}, RemovalMode::trash)); // two equal entries
    const DeletionLogEntry trashed = valueOf(f.engine.history(1)).front();

    f.clock = TestSupport::demoLaunch + seconds(5);
    settled(f.engine.putBack(trashed, {}));
    auto log = valueOf(f.engine.history(100));
    // 11 + 2 trashed entries, less both of them, plus one restored entry make 12. Had just one
    // match been replaced, there would be 13.
    ASSERT_EQ(log.size(), 12u);
    EXPECT_EQ(log[0], (DeletionLogEntry{f.clock, LogMode::putBack, 7'000'000, LogStatus::restored,
                                        "/Users/maren/Desktop/x.png", std::nullopt, std::nullopt}));
    EXPECT_THAT(log, testing::Not(testing::Contains(trashed)));
    EXPECT_EQ(f.engine.trashBytes(), 614'000'000); // put back leaves the figures alone

    // An entry that is not in the log only adds the restored entry.
    DeletionLogEntry stranger = trashed;
    // Entries are matched as a whole, so a different path alone makes this one unknown to the log.
    stranger.path = "/Users/maren/elsewhere";
    settled(f.engine.putBack(stranger, log));
    auto after = valueOf(f.engine.history(100));
    ASSERT_EQ(after.size(), 13u);
    EXPECT_EQ(after[0].path, "/Users/maren/elsewhere");
    // Nothing was taken out this time: the former 12 entries follow the new one unchanged.
    EXPECT_EQ(std::vector<DeletionLogEntry>(after.begin() + 1, after.end()), log);
}

// The demo deletes for good what it moved to its Trash and the filter accepts, once; what emptying took or
// the launch log holds is not in its Trash.
TEST(DemoEngine, PurgeDeletesWhatTheDemoMovedToTheTrash) {
    Fixture f;
    const auto all = [](const DeletionLogEntry&) { return true; };
    // The filter accepts anything and the log has 11 entries, but those were deleted for good at
    // the start and leave nothing to purge.
    EXPECT_EQ(valueOf(f.engine.purgeTrashed(all)), (DiskEngine::Purged{0, 0}));

    f.clock = TestSupport::demoLaunch + seconds(10);
    valueOf(f.engine.remove({candidate("/Users/maren/Movies/old.mov", 1'000'000'000)}, RemovalMode::trash));
    f.clock = TestSupport::demoLaunch + seconds(60);
    // Copied before the clock moves on, because the filter below needs the time of this cleanup
    // and not the current one.
    const Wrenbase::Date cleanup = f.clock;
    valueOf(f.engine.remove({candidate("/Users/maren/Movies/a.mov", 6'000'000'000),
                             candidate("/Users/maren/Movies/b.mov", 4'000'000'000)},
                            RemovalMode::trash));
    // 600,000,000 at launch plus 1,000,000,000 plus 10,000,000,000.
    EXPECT_EQ(f.engine.trashBytes(), 11'600'000'000);

    f.clock = TestSupport::demoLaunch + seconds(70);
    const auto sinceCleanup = [cleanup](const DeletionLogEntry& entry) {
        // Lets in entries from 59 s after the launch onwards. The two files trashed at 60 s pass,
        // while old.mov, trashed at 10 s, does not.
        return entry.date >= cleanup - seconds(1);
    };
    EXPECT_EQ(valueOf(f.engine.purgeTrashed(sinceCleanup)), (DiskEngine::Purged{2, 10'000'000'000}));
    // The 600,000,000 from the launch and the 1,000,000,000 of old.mov remain.
    EXPECT_EQ(f.engine.trashBytes(), 1'600'000'000);
    EXPECT_EQ(f.engine.freedBytes(), 10'000'000'000);
    EXPECT_EQ(f.engine.availableCapacity(), 141'700'000'000);
    const auto log = valueOf(f.engine.history(2));
    const std::string trash = "/Users/maren/.local/share/Trash/files/";
    // Purging adds one entry per file, dated now, in the order in which the files were trashed. It
    // still names the former place in the Trash.
    EXPECT_EQ(log[0], (DeletionLogEntry{f.clock, LogMode::purge, 6'000'000'000, LogStatus::deleted,
                                        "/Users/maren/Movies/a.mov", trash + "a.mov", std::nullopt}));
    EXPECT_EQ(log[1].path, "/Users/maren/Movies/b.mov");

    // Deleted once only; then emptying takes the rest, and nothing is left to purge.
    EXPECT_EQ(valueOf(f.engine.purgeTrashed(sinceCleanup)), (DiskEngine::Purged{0, 0}));
    EXPECT_TRUE(valueOf(f.engine.emptyTrash(std::nullopt)).logged);
    EXPECT_EQ(valueOf(f.engine.purgeTrashed(all)), (DiskEngine::Purged{0, 0}));
    // 10,000,000,000 purged plus the 1,600,000,000 that emptying found.
    EXPECT_EQ(f.engine.freedBytes(), 11'600'000'000);
}

TEST(DemoEngine, DuplicatesAreTheFourGroupsAfterTheWait) {
    Fixture f;
    auto [future, ms] =
        timed<std::vector<Wrenbase::DuplicateGroup>>([&] { return f.engine.findDuplicates(); });
    EXPECT_GE(ms, 90);
    const auto groups = future.result();
    ASSERT_EQ(groups.size(), 4u);
    // The id keeps the tilde form, whereas the files' paths are expanded under the demo home.
    EXPECT_EQ(groups[0].id, "~/Movies/Trip to Lisbon.mov");
    EXPECT_EQ(groups[0].size, 3'100'000'000);
    ASSERT_EQ(groups[0].files.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The copies are 300, 299 and 298 days old, so the oldest comes first.
        EXPECT_EQ(groups[0].files[i].created, TestSupport::demoLaunch - seconds((300 - i) * 86'400));
        EXPECT_EQ(groups[0].files[i].reclaimable, 3'100'000'000);
        EXPECT_FALSE(groups[0].files[i].modified);
        // Stamped, so that the removal can check the copy that stays.
        EXPECT_EQ(groups[0].files[i].stamp, (Wrenbase::FileStamp{std::uint64_t(i + 1), std::nullopt}));
    }
    EXPECT_EQ(groups[0].files[2].url, "/Users/maren/Desktop/Trip to Lisbon copy.mov");
    // One copy has to stay: (3 - 1) * 3,100,000,000, although each file alone states its full size
    // as reclaimable.
    EXPECT_EQ(groups[0].reclaimableBytes(), 6'200'000'000);
    EXPECT_EQ(groups[1].id, "~/Documents/Design/Brand kit.zip");
    EXPECT_EQ(groups[1].files[1].url, "/Users/maren/Downloads/Brand kit (1).zip");
    EXPECT_EQ(groups[2].size, 120'000'000);
    EXPECT_EQ(groups[2].files[1].created, TestSupport::demoLaunch - seconds(39 * 86'400));
    EXPECT_EQ(groups[3].id, "~/Pictures/Exports/IMG_2041.heic");
    EXPECT_EQ(groups[3].size, 4'000'000);
    EXPECT_EQ(groups[3].files.size(), 3u);
}

TEST(DemoEngine, CancelledScanDeliversNothingMore) {
    Fixture f;
    // First stops the scan with cancel(), then, in a second run, by destroying the stream.
    for (bool destroy : {false, true}) {
        ScanRun run(f.engine);
        // Waits for a few events so that the scan is stopped halfway and not before it has begun.
        ASSERT_TRUE(waitUntil([&] { return run.arrivals.size() >= 3; }));
        const std::size_t seen = run.arrivals.size();
        if (destroy) {
            run.stream.reset();
        } else {
            run.stream->cancel();
        }
        // Longer than the rest of the scan would take.
        QTest::qWait(500);
        EXPECT_EQ(run.arrivals.size(), seen) << destroy;
        // A stopped scan signals neither an end nor a failure, so a caller that cancels must not
        // wait for one of them.
        EXPECT_FALSE(run.ended || run.failed) << destroy;
    }
    // A new scan still runs through.
    ScanRun run(f.engine);
    EXPECT_EQ(run.finish().candidates.size(), 18u);
}

TEST(DemoEngine, CancellationStopsEmptyingAndSimulatorDeletionButNotRemoval) {
    // Lends its clock to the engine below. It is declared first because that engine's clock
    // function refers to it and must not outlive it.
    Fixture f;
    // Each wait would take far longer than the test.
    DemoEngine slow(TestSupport::demoHome, 1000, [&f] { return f.clock; });

    auto emptying = slow.emptyTrash(std::nullopt);
    emptying.cancel();
    settled(emptying);
    EXPECT_TRUE(emptying.isCanceled());
    // The figures change after the wait, so cancelling during it leaves Trash and log as they
    // were.
    EXPECT_EQ(slow.trashBytes(), 600'000'000);
    EXPECT_EQ(valueOf(slow.history(100)).size(), 11u);

    auto deleting = slow.deleteSimulators({"D1"});
    deleting.cancel();
    settled(deleting);
    EXPECT_EQ(valueOf(slow.simulatorDevices()).size(), 4u);

    auto removing = slow.remove({candidate("/Users/maren/big", 1'000'000'000)}, RemovalMode::delete_);
    removing.cancel();
    settled(removing); // at once, not after the wait
    // A cancelled removal is still carried out and logged; cancelling just cuts its wait short.
    EXPECT_EQ(slow.freedBytes(), 1'000'000'000);
    EXPECT_EQ(valueOf(slow.history(1)).front().path, "/Users/maren/big");

    auto searching = slow.findDuplicates();
    searching.cancel();
    settled(searching);
    EXPECT_TRUE(searching.isCanceled());
}

TEST(DemoEngine, DestroyingTheEngineEndsItsWaits) {
    // Future and stream are declared outside the block so that they outlive the engine and can be
    // looked at after it is gone.
    QFuture<DiskEngine::Emptied> emptying;
    std::unique_ptr<ScanStream> stream;
    bool ended = false;
    {
        DemoEngine engine(TestSupport::demoHome, 1000);
        emptying = engine.emptyTrash(std::nullopt);
        stream = engine.scan();
        QObject::connect(stream.get(), &ScanStream::ended, [&] { ended = true; });
    }
    // Would hang if the engine left its future open on destruction, because its wait is stretched
    // by a factor of 1000.
    settled(emptying);
    EXPECT_TRUE(emptying.isCanceled());
    // Gives calls that are still queued a chance to run, so that a late ended signal would be
    // noticed.
    QTest::qWait(20);
    EXPECT_FALSE(ended);
}
