/*
 * Checks how the folder map sizes the children of an opened folder on worker walks while the main
 * thread goes on turning its event loop. Most tests put a gated fake in place of the disk: a walk
 * starts, is recorded, and is held until the test releases its path, so the test decides the order
 * in which results arrive. What the walks and the test share sits in the fake's `state`, guarded
 * by its mutex. Each test opens a folder, waits on the event loop, then compares the map's sets
 * and totals. The last one walks a real tree of 100,000 files.
 */
#include "Spacewren/Services/FolderMap.h"
#include "Spacewren/Services/LiveFolderSource.h"

#include "FakeFolderSource.h"
#include "Support/TempDir.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Spacewren::FolderMap;
using Spacewren::FolderPathSet;
using Spacewren::FolderSizes;
using TestSupport::FakeFolderSource;
using TestSupport::folderEntry;
using Wrenbase::FolderEntry;

// Milliseconds. The wait returns as soon as its condition holds, so a generous limit costs time
// only in a failing run.
constexpr int measuringWait = 30000;

// `source` has to stay above `map`, whose initialiser copies it. The tests steer the map's copy
// through the `state` pointer, which both must share.
struct MeasuringFixture {
    FakeFolderSource source;
    FolderMap map{"/home/u", std::make_shared<FakeFolderSource>(source), std::nullopt, std::nullopt};

    // While gated, a walk ends only after release() is called with its path or when it is told to
    // stop.
    MeasuringFixture() { source.state->gated = true; }

    // `folder` lists `names` as unsized folders; each measures as {its path: size}.
    void tree(const std::string& folder, const std::vector<std::string>& names, std::int64_t size = 10) {
        std::vector<FolderEntry> children;
        std::lock_guard lock(source.state->mutex);
        for (const std::string& name : names) {
            children.push_back(folderEntry(folder + "/" + name));
            source.state->results[folder + "/" + name] = {{folder + "/" + name, size}};
        }
        // An empty `names` still stores a listing, so such a folder can be opened and has nothing
        // to measure.
        source.state->listings[folder] = children;
    }
    // Counts the walks since the fixture was made, finished ones included: after three starts and
    // one release, the next start is awaited as 4. It asks for at least that many, so a test that
    // needs an exact number also settles first.
    bool startedCount(std::size_t count) {
        return QTest::qWaitFor([&] { return source.started().size() >= count; }, measuringWait);
    }
    // Lets the event loop deliver anything already on its way.
    static void settle() { QTest::qWait(50); }
};

TEST(FolderMeasuring, AtMostThreeAtATimeInListingOrderEachResultMakingRoomForTheNext) {
    MeasuringFixture f;
    f.tree("/r", {"c1", "c2", "c3", "c4", "c5"});
    f.map.openFolder("/r");
    ASSERT_TRUE(f.startedCount(3));
    // Gives a wrong fourth walk time to show itself; without this pause the check below could pass
    // too early.
    f.settle();
    auto first = f.source.started();
    // Compared as a set because the three walks start together and may record themselves in any
    // order.
    EXPECT_EQ(std::set(first.begin(), first.end()), (std::set<std::string>{"/r/c1", "/r/c2", "/r/c3"}));
    const FolderPathSet all{"/r/c1", "/r/c2", "/r/c3", "/r/c4", "/r/c5"};
    // Children still waiting for a place count as being measured too, so c4 and c5 are in both
    // sets.
    EXPECT_EQ(f.map.measuring(), all);
    EXPECT_EQ(f.map.openMeasuring(), all);

    // The middle child is released first, to show that the freed place goes to the next in the
    // listing, c4, whichever walk ended.
    f.source.release("/r/c2");
    ASSERT_TRUE(f.startedCount(4));
    EXPECT_EQ(f.source.started()[3], "/r/c4");
    EXPECT_TRUE(f.map.sizes().contains("/r/c2"));
    EXPECT_FALSE(f.map.measuring().contains("/r/c2"));
    EXPECT_TRUE(f.map.openMeasuring().contains("/r/c2")); // the task's whole selection until it finishes
    {
        std::lock_guard lock(f.source.state->mutex);
        // A measurement added later sees what arrived before it.
        EXPECT_TRUE(f.source.state->knownAtStart[3].contains("/r/c2"));
    }

    f.source.release("/r/c1");
    ASSERT_TRUE(f.startedCount(5));
    EXPECT_EQ(f.source.started()[4], "/r/c5");
    for (const char* name : {"/r/c3", "/r/c4", "/r/c5"}) {
        f.source.release(name);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.openMeasuring().empty(); }, measuringWait));
    EXPECT_TRUE(f.map.measuring().empty());
    // The peak over the whole run, so a short overlap of four walks would be caught even if no
    // other check saw it.
    EXPECT_EQ(f.source.state->mostRunning, 3);
    // Five children of 10 each.
    EXPECT_EQ(f.map.totalOf("/r"), 50);
    EXPECT_TRUE(f.map.unmeasurable().empty());
}

TEST(FolderMeasuring, AFolderWhoseChildrenAreAllSizedMeasuresNothing) {
    MeasuringFixture f;
    {
        std::lock_guard lock(f.source.state->mutex);
        // The file brings its own size of 3, while the folder is listed without one and takes 4
        // from the loaded sizes, which gives the total of 7 awaited below.
        f.source.state->listings["/r"] = std::vector{folderEntry("/r/file", 3), folderEntry("/r/scanned")};
    }
    // The sizes have to be in place before the folder is opened, or the folder child would count
    // as unsized and be walked.
    f.map.loadSizes({{"/r/scanned", 4}});
    // A count of zero signals is stricter than an empty set at the end: it also rules out a set
    // that filled and emptied again.
    QSignalSpy measuring(&f.map, &FolderMap::measuringChanged);
    QSignalSpy openMeasuring(&f.map, &FolderMap::openMeasuringChanged);
    f.map.openFolder("/r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.totalOf("/r") == 7; }, measuringWait));
    EXPECT_EQ(measuring.count(), 0);
    EXPECT_EQ(openMeasuring.count(), 0);
    EXPECT_TRUE(f.source.started().empty());
}

TEST(FolderMeasuring, OpeningAnotherFolderStopsTheWalksAndDropsTheirResults) {
    MeasuringFixture f;
    f.tree("/r", {"a", "b"});
    f.tree("/s", {"x"});
    f.map.openFolder("/r");
    // Both walks must be under way before the next opening, otherwise there would be nothing to
    // stop.
    ASSERT_TRUE(f.startedCount(2));

    f.map.openFolder("/s");
    // The first folder's paths leave at once; its walks are told to stop.
    EXPECT_FALSE(f.map.measuring().contains("/r/a"));
    EXPECT_FALSE(f.map.measuring().contains("/r/b"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(f.source.state->mutex);
            return f.source.state->stopped.size() == 2;
        },
        measuringWait));
    // Two walks of /r and one of /s.
    ASSERT_TRUE(f.startedCount(3));
    EXPECT_EQ(f.map.measuring(), FolderPathSet{"/s/x"});
    f.source.release("/s/x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.openMeasuring().empty(); }, measuringWait));
    EXPECT_FALSE(f.map.sizes().contains("/r/a"));
    EXPECT_TRUE(f.map.unmeasurable().empty());
}

TEST(FolderMeasuring, ResultsOfAReplacedOrOutdatedOpeningAreNeverMerged) {
    struct Case {
        const char* name;
        std::function<void(MeasuringFixture&)> supersede;
    };
    const Case cases[] = {
        {"another folder", [](MeasuringFixture& f) { f.map.openFolder("/s"); }},
        {"stop", [](MeasuringFixture& f) { f.map.stopMeasuring(); }},
        {"new scan",
         [](MeasuringFixture& f) {
             f.map.loadSizes({{"/q", 1}});
         }},
    };
    for (const Case& c : cases) {
        MeasuringFixture f;
        f.source.state->ignoresStops = true; // the walks finish with a result all the same
        f.tree("/r", {"a", "b", "c", "d"});
        // /s has no children, so opening it starts no walk and the checks below hold alike for all
        // three cases.
        f.tree("/s", {});
        f.map.openFolder("/r");
        ASSERT_TRUE(f.startedCount(3)) << c.name;
        c.supersede(f);
        // Checked without waiting: the sets must be empty by the time the superseding call
        // returns.
        EXPECT_TRUE(f.map.measuring().empty()) << c.name;
        EXPECT_TRUE(f.map.openMeasuring().empty()) << c.name;
        // /r/d is left out because it never got one of the three places.
        for (const char* path : {"/r/a", "/r/b", "/r/c"}) {
            f.source.release(path);
        }
        f.settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.source.state->running == 0; }, measuringWait)) << c.name;
        // A walk that has ended may still have its result queued for the main thread. Turning the
        // loop once more delivers it, so that the absence checks below mean something.
        f.settle();
        EXPECT_FALSE(f.map.sizes().contains("/r/a")) << c.name;
        EXPECT_FALSE(f.map.sizes().contains("/r/b")) << c.name;
        EXPECT_TRUE(f.map.measuring().empty()) << c.name;
        EXPECT_TRUE(f.map.unmeasurable().empty()) << c.name;
        EXPECT_EQ(f.source.started().size(), 3u) << c.name << ": nothing new started";
    }
}

TEST(FolderMeasuring, ReopeningTheFolderWhileMeasuringStartsItsMeasuringAfresh) {
    MeasuringFixture f;
    f.tree("/r", {"a", "b", "c", "d"});
    f.map.openFolder("/r");
    ASSERT_TRUE(f.startedCount(3));
    f.map.openFolder("/r");
    // The first opening's walks stop and give nothing; the second measures every child again.
    ASSERT_TRUE(f.startedCount(6));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(f.source.state->mutex);
            // Only the first opening's three walks are stopped; its fourth child had not started.
            return f.source.state->stopped.size() == 3;
        },
        measuringWait));
    EXPECT_EQ(f.map.measuring(), (FolderPathSet{"/r/a", "/r/b", "/r/c", "/r/d"}));
    EXPECT_EQ(f.source.state->listCalls, 1) << "the listing is cached";
    // /r/d is released before its walk begins, as the other three hold all the places, so a
    // release must also count for a later walk.
    for (const char* path : {"/r/a", "/r/b", "/r/c", "/r/d"}) {
        f.source.release(path);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.openMeasuring().empty(); }, measuringWait));
    EXPECT_EQ(f.map.totalOf("/r"), 40);
    EXPECT_TRUE(f.map.unmeasurable().empty());
}

TEST(FolderMeasuring, AScanDuringMeasuringReopensTheShownFolderAfresh) {
    MeasuringFixture f;
    f.tree("/home/u", {"a"});
    f.map.setShown(true);
    f.map.openFolder("/home/u");
    ASSERT_TRUE(f.startedCount(1));
    // Even an empty set of sizes counts as a new scan, and because the map is shown it opens the
    // folder again by itself.
    f.map.loadSizes({});
    // Listed and measured again for the new generation.
    ASSERT_TRUE(f.startedCount(2));
    f.source.release("/home/u/a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.totalOf("/home/u") == 10; }, measuringWait));
    // Unlike a plain reopening, a new scan discards the cached listing, so the folder is listed a
    // second time.
    EXPECT_EQ(f.source.state->listCalls, 2);
}

TEST(FolderMeasuring, DeepResultsFillSizesAndUnmeasurableChildrenAreTriedAgain) {
    MeasuringFixture f;
    // Ungated, the walks end by themselves and the test needs no release.
    f.source.state->gated = false;
    f.tree("/r", {"deep", "broken"});
    {
        std::lock_guard lock(f.source.state->mutex);
        // One walk reports its folder and everything sized below it, so opening /r/deep later
        // finds /r/deep/x already known.
        f.source.state->results["/r/deep"] = {{"/r/deep", 30}, {"/r/deep/x", 20}, {"/r/deep/x/y", 5}};
        // A path without a result is what the fake reports as unmeasurable.
        f.source.state->results.erase("/r/broken");
        f.source.state->listings["/r/deep"] =
            std::vector{folderEntry("/r/deep/x"), folderEntry("/r/deep/f", 10)};
    }
    f.map.openFolder("/r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.unmeasurable().contains("/r/broken"); }, measuringWait));
    EXPECT_EQ(f.map.totalOf("/r"), 30) << "the unmeasurable child counts nothing";
    EXPECT_EQ(f.map.sizes().at("/r/deep/x/y"), 5);

    f.map.openFolder("/r/deep");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.map.totals().contains("/r/deep"); }, measuringWait));
    // 20 for the known subfolder and 10 for the file, the same 30 the walk from above reported.
    EXPECT_EQ(f.map.totals().at("/r/deep"), 30);
    EXPECT_EQ(f.source.started().size(), 2u) << "the deep child's subfolder was already known";

    // Reopening the cached folder selects the unmeasurable child again, nothing else.
    f.map.openFolder("/r");
    ASSERT_TRUE(f.startedCount(3));
    EXPECT_EQ(f.source.started()[2], "/r/broken");
    // One listing each for /r and /r/deep; the third opening used the cache.
    EXPECT_EQ(f.source.state->listCalls, 2);
}

// MARK: - A large real tree

// 100,000 empty files in 10 folders of 100 folders each, built once for this test binary (by four threads)
// and removed when its tests are over.
class LargeTree : public ::testing::Environment {
  public:
    // Builds the tree on the first call, so a run that leaves the large test out never pays for
    // it. `dir_` is set before the threads start, and they only read it.
    static const fs::path& root() {
        if (!dir_) {
            dir_ = std::make_unique<TestSupport::TempDir>();
            std::vector<std::thread> builders;
            for (int part = 0; part < 4; ++part) {
                builders.emplace_back([part] {
                    // Each thread takes every fourth folder number, so no two fill the same
                    // folder: part 1 makes 1, 5, 9 and so on.
                    for (int folder = part; folder < 1000; folder += 4) {
                        // Folder 537 becomes t5/m37.
                        fs::path path = dir_->path() / ("t" + std::to_string(folder / 100)) /
                                        ("m" + std::to_string(folder % 100));
                        fs::create_directories(path);
                        for (int file = 0; file < 100; ++file) {
                            std::string name = (path / ("f" + std::to_string(file))).native();
                            int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                            if (fd >= 0) {
                                ::close(fd);
                            }
                        }
                    }
                });
            }
            for (auto& builder : builders) {
                builder.join();
            }
        }
        return dir_->path();
    }
    void TearDown() override {
        // The environment is torn down even when no test asked for the tree.
        if (!dir_) {
            return;
        }
        std::vector<std::thread> removers;
        for (int part = 0; part < 4; ++part) {
            removers.emplace_back([part] {
                for (int top = part; top < 10; top += 4) {
                    // With the error code a failed removal does not throw; an exception leaving a
                    // thread would end the process.
                    std::error_code ignored;
                    fs::remove_all(dir_->path() / ("t" + std::to_string(top)), ignored);
                }
            });
        }
        for (auto& remover : removers) {
            remover.join();
        }
        // Only after the joins, because the removing threads read `dir_`.
        dir_.reset();
    }

  private:
    static inline std::unique_ptr<TestSupport::TempDir> dir_;
};

// Registered during static initialisation, before the tests run. Google Test takes ownership of
// the object and deletes it.
const auto* largeTreeEnvironment = ::testing::AddGlobalTestEnvironment(new LargeTree);

// The live source, counting its walks, each of which ends only once the main thread has run while it was
// under way: a main thread blocked on a walk never gets there, and the walk gives up after a long wait.
class WatchedSource : public Spacewren::LiveFolderSource {
  public:
    struct Watch {
        std::atomic<int> walking{0};
        std::atomic<int> ticksWhileWalking{0};
        std::atomic<bool> gaveUp{false};
    };
    // Behind a pointer, so that the const method below can count and the test can read the
    // counters from the timer.
    std::shared_ptr<Watch> watch = std::make_shared<Watch>();

    FolderSizes measureChildren(const fs::path& url, const FolderSizes& known,
                                std::stop_token token) const override {
        ++watch->walking;
        // Read before the walk, so a tick that falls within the walk itself is enough and no extra
        // wait follows.
        int ticksBefore = watch->ticksWhileWalking.load();
        FolderSizes sizes = LiveFolderSource::measureChildren(url, known, token);
        QElapsedTimer waited;
        waited.start();
        while (watch->ticksWhileWalking.load() == ticksBefore) {
            if (waited.elapsed() > 60000) {
                watch->gaveUp = true;
                break;
            }
            QThread::msleep(1);
        }
        // Lowered only after the wait, since the timer counts a tick only while this number is
        // above zero.
        --watch->walking;
        return sizes;
    }
};

TEST(FolderMeasuring, AHundredThousandFilesAreMeasuredWhileTheMainThreadKeepsRunning) {
    const fs::path& root = LargeTree::root();
    auto source = std::make_shared<WatchedSource>();
    auto watch = source->watch;
    FolderMap map(root, source, std::nullopt, std::nullopt);

    QTimer timer;
    timer.setInterval(5);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (watch->walking.load() > 0) {
            ++watch->ticksWhileWalking;
        }
    });
    timer.start();
    QElapsedTimer elapsed;
    elapsed.start();
    map.openFolder(root);
    // Both conditions are needed: `openMeasuring` is also empty before the listing has arrived.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return map.listings().contains(root.native()) && map.openMeasuring().empty(); }, 120000));
    timer.stop();

    EXPECT_FALSE(watch->gaveUp.load());
    EXPECT_GE(watch->ticksWhileWalking.load(), 1);
    EXPECT_TRUE(map.unmeasurable().empty());
    for (int top = 0; top < 10; ++top) {
        std::string child = (root / ("t" + std::to_string(top))).native();
        EXPECT_TRUE(map.sizes().contains(child)) << child;
        EXPECT_TRUE(map.sizes().contains(child + "/m7")) << "sizes below the measured child are kept";
    }
    EXPECT_TRUE(map.totals().contains(root.native()));
    std::cout << "measured 100,000 files in " << elapsed.elapsed() << " ms; the timer fired " << ticks
              << " times\n";
}

} // namespace
