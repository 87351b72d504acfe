/*
 * Checks that background work runs on pool threads at a lower priority than the main thread, and
 * that large values given up by their owner are destroyed there. Probe objects write the thread
 * and nice value of their destruction into a shared Seen, which the tests poll under its mutex.
 * The last test starts work through a table of entry points and compares the nice value and policy
 * the kernel shows with those of the main thread.
 */
#include "Spacewren/Services/WorkPool.h"

#include "Spacewren/Services/DetachedTask.h"
#include "Wrenbase/Scan/WalkerPool.h"

#include <QTest>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Spacewren::dropInPool;
using Spacewren::dropInPoolIfLarge;

// Linux keeps a nice value for each thread, so passing a thread id with PRIO_PROCESS asks about
// this thread alone.
int niceOfThisThread() {
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

// Where and at what nice value the last armed probe was destroyed.
struct Seen {
    std::mutex mutex;
    std::optional<std::thread::id> thread;
    int nice = 0;
    int destroyed = 0;
};

// Reports only the destruction of the object that still holds seen_. A move leaves the source's
// pointer null, so temporaries and the elements a growing vector leaves behind are not counted,
// and the declared move constructor rules out copies.
class Probe {
  public:
    explicit Probe(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
    Probe(Probe&& other) noexcept : seen_(std::move(other.seen_)) {}
    Probe& operator=(Probe&&) = delete;
    ~Probe() {
        if (seen_) {
            std::lock_guard lock(seen_->mutex);
            seen_->thread = std::this_thread::get_id();
            seen_->nice = niceOfThisThread();
            ++seen_->destroyed;
        }
    }

  private:
    std::shared_ptr<Seen> seen_;
};

TEST(WorkPool, ALargeValueIsFreedOnAPoolThreadInTheBackgroundASmallOneAtOnce) {
    auto seen = std::make_shared<Seen>();
    std::vector<Probe> many;
    for (int i = 0; i < 1'000; ++i) {
        many.emplace_back(seen);
    }
    dropInPoolIfLarge(std::move(many));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(seen->mutex);
            return seen->destroyed == 1'000;
        },
        30'000));
    {
        std::lock_guard lock(seen->mutex);
        EXPECT_NE(*seen->thread, std::this_thread::get_id());
        // 19 is the highest nice value on Linux, so the expected sum is capped there: a test
        // already started at 19 expects 19.
        EXPECT_EQ(seen->nice, std::min(niceOfThisThread() + Platform::backgroundNiceStep, 19));
    }

    auto few = std::make_shared<Seen>();
    std::vector<Probe> small;
    small.emplace_back(few);
    // One element is freed inside the call on this thread, so the check below needs no wait.
    dropInPoolIfLarge(std::move(small));
    std::lock_guard lock(few->mutex);
    EXPECT_EQ(few->destroyed, 1);
    EXPECT_EQ(*few->thread, std::this_thread::get_id());
}

TEST(WorkPool, ADroppedValueIsDestroyedOnceAndNotCopied) {
    auto seen = std::make_shared<Seen>();
    dropInPool(Probe(seen));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(seen->mutex);
            return seen->destroyed == 1;
        },
        30'000));
    // Lets the pool finish, so that a second destruction would have been counted before the check.
    Spacewren::workPool().waitForDone();
    std::lock_guard lock(seen->mutex);
    EXPECT_EQ(seen->destroyed, 1);
}

// The nice value and the scheduling policy the kernel shows for the calling thread (fields 19 and 41 of its
// stat line).
std::pair<int, int> scheduleShownForThisThread() {
    std::ifstream file("/proc/self/task/" + std::to_string(::gettid()) + "/stat");
    std::string line;
    std::getline(file, line);
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    // Two empty places keep each index at the field number minus one, so field 19 is values[18]
    // and field 41 is values[40].
    std::vector<std::string> values(2); // fields 1 and 2 are before it
    for (std::string field; fields >> field;) {
        values.push_back(field);
    }
    return {std::stoi(values.at(18)), std::stoi(values.at(40))};
}

TEST(WorkPool, EveryWayWorkEntersThePoolsRunsBelowTheMainThread) {
    const auto [main, mainPolicy] = scheduleShownForThisThread();
    ASSERT_EQ(mainPolicy, SCHED_OTHER);
    // Each way records the nice values of the threads its work ran on.
    struct Way {
        const char* name;
        std::function<void(std::function<void()>)> start;
    };
    const std::vector<Way> ways{
        {"engine task", [](std::function<void()> work) { (void)Spacewren::DetachedTask::run(work); }},
        {"task pool",
         [](std::function<void()> work) { Spacewren::taskPool().start(Spacewren::inBackground(work)); }},
        {"work pool",
         [](std::function<void()> work) { Spacewren::workPool().start(Spacewren::inBackground(work)); }},
        {"concurrent run",
         [](std::function<void()> work) {
             (void)QtConcurrent::run(&Spacewren::taskPool(), Spacewren::inBackground(work));
         }},
        // A scan walks on the walker pool from its engine task; the walkers are started from there.
        {"walk of an engine task",
         [](std::function<void()> work) {
             (void)Spacewren::DetachedTask::run([work] {
                 Wrenbase::WalkerPool::Group group(8);
                 for (int i = 0; i < 16; ++i) {
                     group.add([work](std::stop_token) {
                         work();
                         // The sleep holds a walker for a moment, so the 16 pieces are likelier to
                         // spread over several threads.
                         std::this_thread::sleep_for(std::chrono::milliseconds(2));
                     });
                 }
                 group.wait();
             });
         }},
    };
    for (const Way& way : ways) {
        auto seen = std::make_shared<std::vector<std::pair<int, int>>>();
        auto mutex = std::make_shared<std::mutex>();
        std::atomic<int> runs = 0;
        // The walk calls this 16 times, possibly from several threads at once, hence the lock
        // around the shared list.
        way.start([seen, mutex, &runs] {
            std::lock_guard lock(*mutex);
            seen->push_back(scheduleShownForThisThread());
            ++runs;
        });
        // An idle pool alone is not enough, since it is idle before the work starts too; runs > 0
        // shows that it has begun.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return runs > 0 && Spacewren::taskPool().activeThreadCount() == 0; }, 30'000))
            << way.name;
        std::lock_guard lock(*mutex);
        for (const auto& [nice, policy] : *seen) {
            // A higher nice value means a lower priority.
            EXPECT_GT(nice, main) << way.name;
            // Never the idle class, which leaves a thread no core beside a busy program of its own session.
            EXPECT_EQ(policy, SCHED_OTHER) << way.name;
        }
    }
}

} // namespace
