#include "Spacewren/Services/FolderMap.h"

#include "FakeFolderSource.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <condition_variable>
#include <iostream>
#include <mutex>

namespace {

namespace fs = std::filesystem;
using Spacewren::FolderMap;
using Spacewren::FolderSizes;
using TestSupport::FakeFolderSource;
using TestSupport::folderEntry;
using Wrenbase::FolderEntry;

constexpr int listingWait = 120000;

// Counts a timer's ticks on the main thread and the longest stretch without one.
struct TickWatch {
    QTimer timer;
    QElapsedTimer sinceLast;
    int ticks = 0;
    qint64 longestGapMs = 0;

    TickWatch() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        sinceLast.start();
        timer.start();
    }
    void tick() {
        ++ticks;
        longestGapMs = std::max(longestGapMs, sinceLast.restart());
    }
    // Ends the watch, counting the stretch since the last tick too.
    void stop() {
        timer.stop();
        longestGapMs = std::max(longestGapMs, sinceLast.elapsed());
    }
};

// A listing that waits until the test lets it go.
class HeldSource : public FakeFolderSource {
  public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        bool reached = false;
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    std::optional<std::vector<FolderEntry>> listFolder(const fs::path& url) const override {
        std::unique_lock lock(gate->mutex);
        gate->reached = true;
        gate->opened.wait(lock, [&] { return gate->open; });
        lock.unlock();
        return FakeFolderSource::listFolder(url);
    }
    bool reached() const {
        std::lock_guard lock(gate->mutex);
        return gate->reached;
    }
    void letGo() const {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->opened.notify_all();
    }
};

TEST(FolderListingPreparation, AHundredThousandChildrenArePutInOrderWhileTheMainThreadKeepsRunning) {
    // One child in ten a folder sized by the scan, the rest files with their own sizes, and ten folders
    // nobody measured yet.
    constexpr int count = 100'000;
    FakeFolderSource source;
    std::vector<FolderEntry> children;
    children.reserve(count);
    FolderSizes scanned;
    for (int i = 0; i < count; ++i) {
        const std::string path = "/home/u/big/item-" + std::to_string(i);
        const std::int64_t bytes = std::int64_t((i * 7919) % count) * 4096;
        if (i < 10) {
            children.push_back(folderEntry(path));
            source.state->results[path] = {{path, 1}};
        } else if (i % 10 == 0) {
            children.push_back(folderEntry(path));
            scanned[path] = bytes;
        } else {
            children.push_back(folderEntry(path, bytes));
        }
    }
    source.state->listings["/home/u/big"] = children;
    FolderMap map("/home/u", std::make_shared<FakeFolderSource>(source), std::nullopt, std::nullopt);
    map.loadSizes(scanned);

    TickWatch watch;
    watch.start();
    map.openFolder("/home/u/big");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return map.sorted().contains("/home/u/big") && map.openMeasuring().empty(); }, listingWait));
    QTest::qWait(20);
    watch.stop();

    // The window kept being served while the list was read, ordered and measured. How long a turn may take
    // is the benchmark's to measure; a loaded machine stretches any gap.
    EXPECT_GE(watch.ticks, 3);
    std::cout << "the timer fired " << watch.ticks << " times; longest gap " << watch.longestGapMs << " ms\n";

    const std::vector<FolderEntry>& sorted = map.sorted().at("/home/u/big");
    ASSERT_EQ(sorted.size(), std::size_t(count));
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        ASSERT_FALSE(map.isOrderedBefore(sorted[i], sorted[i - 1])) << i;
    }
    EXPECT_EQ(map.sizeOf(sorted.back()), 1);
    std::int64_t total = 0;
    for (const FolderEntry& child : children) {
        total += map.sizeOf(child).value_or(0);
    }
    EXPECT_EQ(map.totals().at("/home/u/big"), total);
}

TEST(FolderListingPreparation, SizesThatChangeWhileTheListIsPreparedOrderItAgain) {
    // A and b were measured by the scan; a removal takes a's size away while the folder is being listed.
    HeldSource source;
    source.state->listings["/r"] =
        std::vector<FolderEntry>{folderEntry("/r/a"), folderEntry("/r/b"), folderEntry("/r/c", 5)};
    source.state->results["/r/a"] = {{"/r/a", 1}};
    FolderMap map("/home/u", std::make_shared<HeldSource>(source), std::nullopt, std::nullopt);
    map.loadSizes({{"/r", 900}, {"/r/a", 800}, {"/r/b", 50}});
    map.openFolder("/r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.reached(); }, listingWait));
    map.applyRemoval({{"/r/a", 800}});
    source.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.sorted().contains("/r") && map.openMeasuring().empty(); },
                                listingWait));

    std::vector<std::string> names;
    for (const FolderEntry& child : map.sorted().at("/r")) {
        names.push_back(child.name);
    }
    // Measured afresh, a now holds 1 byte: the order and total follow the sizes of now.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "a"}));
    ASSERT_TRUE(map.totals().contains("/r"));
    EXPECT_EQ(map.totals().at("/r"), 56);
}

TEST(FolderListingPreparation, AListPreparedForAnOutdatedOpeningIsDropped) {
    struct Case {
        const char* name;
        std::function<void(FolderMap&)> meanwhile;
    };
    const std::vector<Case> cases{
        {"a scan finished",
         [](FolderMap& map) {
             map.loadSizes({{"/x", 1}});
         }},
        {"another folder opened", [](FolderMap& map) { map.openFolder("/elsewhere"); }},
        {"the page went away", [](FolderMap& map) { map.stopMeasuring(); }},
    };
    for (const Case& c : cases) {
        HeldSource source;
        source.state->listings["/r"] = std::vector<FolderEntry>{folderEntry("/r/a", 3)};
        FolderMap map("/home/u", std::make_shared<HeldSource>(source), std::nullopt, std::nullopt);
        map.openFolder("/r");
        ASSERT_TRUE(QTest::qWaitFor([&] { return source.reached(); }, listingWait)) << c.name;
        c.meanwhile(map);
        source.letGo();
        QTest::qWait(100);
        EXPECT_FALSE(map.listings().contains("/r")) << c.name;
        EXPECT_FALSE(map.sorted().contains("/r")) << c.name;
    }
}

} // namespace
