#include "Wrenbase/Scan/WalkerPool.h"

#include "Platform/ThreadPriority.h"
#include "Wrenbase/Cancelled.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Wrenbase;

namespace {

void notePeak(std::atomic<int>& peak, int now) {
    int seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

} // namespace

TEST(WalkerPool, RunsEveryTaskWithinItsLimit) {
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    std::atomic<int> done{0};
    WalkerPool::Group group(3);
    for (int i = 0; i < 40; ++i) {
        group.add([&](std::stop_token) {
            notePeak(peak, ++running);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --running;
            ++done;
        });
    }
    group.wait();
    EXPECT_EQ(done.load(), 40);
    EXPECT_LE(peak.load(), 3);
}

TEST(WalkerPool, TasksMayAddTasks) {
    std::atomic<int> done{0};
    WalkerPool::Group group(2);
    std::function<void(int)> spawn = [&](int depth) {
        group.add([&, depth](std::stop_token) {
            ++done;
            if (depth < 5) {
                spawn(depth + 1);
                spawn(depth + 1);
            }
        });
    };
    spawn(0);
    group.wait();
    EXPECT_EQ(done.load(), 63);
}

// More waiting tasks than the pool has threads: each waiter runs its own group's queued work, so nothing
// waits for a thread that another waiter holds.
TEST(WalkerPool, NestedGroupsFinishWhenEveryThreadWaits) {
    std::atomic<int> done{0};
    WalkerPool::Group outer(200);
    for (int i = 0; i < 200; ++i) {
        outer.add([&](std::stop_token token) {
            WalkerPool::Group inner(4, token);
            for (int j = 0; j < 4; ++j) {
                inner.add([&](std::stop_token) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    ++done;
                });
            }
            inner.wait();
        });
    }
    outer.wait();
    EXPECT_EQ(done.load(), 800);
}

TEST(WalkerPool, FirstErrorStopsTheRestAndIsRethrown) {
    std::atomic<bool> started{false};
    std::atomic<bool> sawStop{false};
    std::atomic<bool> lateRan{false};
    WalkerPool::Group group(2);
    group.add([&](std::stop_token token) {
        started = true;
        for (int i = 0; i < 5000 && !token.stop_requested(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawStop = token.stop_requested();
    });
    while (!started) {
        std::this_thread::yield();
    }
    group.add([](std::stop_token) { throw std::runtime_error("boom"); });
    try {
        group.wait();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "boom");
    }
    EXPECT_TRUE(sawStop.load());
    // Once failed, the group takes no more work.
    group.add([&](std::stop_token) { lateRan = true; });
    group.wait();
    EXPECT_FALSE(lateRan.load());
}

TEST(WalkerPool, ParentStopCancels) {
    std::stop_source parent;
    WalkerPool::Group group(1, parent.get_token());
    group.add([&](std::stop_token token) {
        parent.request_stop();
        checkCancellation(token);
    });
    EXPECT_THROW(group.wait(), Cancelled);
}

// A child made by fork (the tests that drop privileges do so) has none of the pool's threads and may have
// copied its locks mid-use: its own work still runs to the end.
TEST(WalkerPool, WorksInAForkedChild) {
    std::atomic<bool> stop{false};
    WalkerPool::Group busy(4);
    for (int i = 0; i < 4; ++i) {
        busy.add([&](std::stop_token) {
            while (!stop) {
                WalkerPool::Group inner(2);
                inner.add([](std::stop_token) {});
                inner.wait();
            }
        });
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> done{0};
        WalkerPool::Group group(4);
        for (int i = 0; i < 32; ++i) {
            group.add([&](std::stop_token) { ++done; });
        }
        group.wait();
        ::_exit(done == 32 ? 0 : 1);
    }
    stop = true;
    busy.wait();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Work started at background priority walks at background priority, and work started afterwards at the
// usual priority does not inherit it.
TEST(WalkerPool, TasksRunAtTheirStartersPriority) {
    auto niceOfThisThread = [] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); };
    auto lowestNiceOfTasks = [&] {
        std::atomic<int> lowest{100};
        WalkerPool::Group group(4);
        for (int i = 0; i < 16; ++i) {
            group.add([&](std::stop_token) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                int seen = lowest.load();
                const int nice = niceOfThisThread();
                while (nice < seen && !lowest.compare_exchange_weak(seen, nice)) {
                }
            });
        }
        group.wait();
        return lowest.load();
    };
    const int usual = niceOfThisThread();
    int background = 0;
    std::thread lowered([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(usual + 10, 19));
        background = lowestNiceOfTasks();
    });
    lowered.join();
    EXPECT_EQ(background, std::min(usual + 10, 19));
    EXPECT_EQ(lowestNiceOfTasks(), usual);
}

namespace {

// What the scheduler holds for the calling thread: its class, nice value and slice.
struct Schedule {
    int policy = -1;
    int nice = 0;
    std::uint64_t sliceNs = 0;
};

Schedule scheduleOfThisThread() {
    // sched_getattr(2)'s layout, up to the slice.
    struct {
        std::uint32_t size, policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime, deadline, period;
    } attributes{};
    if (::syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0U) != 0) {
        return {};
    }
    return {static_cast<int>(attributes.policy), attributes.nice, attributes.runtime};
}

// The schedules of the pool threads that ran a group's tasks, for a group started on the calling thread.
std::vector<Schedule> walkersOfWorkStartedHere() {
    std::mutex mutex;
    std::vector<Schedule> seen;
    const pid_t starterId = ::gettid();
    WalkerPool::Group group(4);
    for (int i = 0; i < 16; ++i) {
        group.add([&](std::stop_token) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // A starter that runs queued tasks too leaves some to the pool.
            for (int wait = 0; ::gettid() == starterId && wait < 10'000; ++wait) {
                std::lock_guard lock(mutex);
                if (!seen.empty()) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (::gettid() != starterId) {
                std::lock_guard lock(mutex);
                seen.push_back(scheduleOfThisThread());
            }
        });
    }
    group.wait();
    return seen;
}

} // namespace

// Which scheduling class, nice value and slice each kind of thread gets, whatever priority the process was
// started at. Nothing goes to the idle class, which leaves a thread no core beside a busy program of its own
// session. The thread that draws asks for short slices, and the threads it starts inherit them (the toolkit's
// fill threads); background threads and the walkers of their work sit a step below it, at the usual slice.
TEST(WalkerPool, EachKindOfThreadGetsItsClassNiceAndSlice) {
    const int usual = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    struct Row {
        const char* name;
        int processNice;
    };
    const Row rows[] = {{"process at the default priority", usual},
                        {"process raised", std::max(usual - 15, -20)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // In a child of its own: the test process keeps its priority, its pools and its threads' schedules.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()), row.processNice) != 0) {
                ::_exit(77); // raising needs the privilege to
            }
            Platform::shortenCurrentThreadSlices();
            const auto shortSlice = static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(Platform::drawingSlice).count());
            // A kernel without custom slices leaves every thread at its own.
            const bool slicesHonoured = scheduleOfThisThread().sliceNs == shortSlice;
            const int background = std::min(row.processNice + Platform::backgroundNiceStep, 19);

            struct Seen {
                const char* kind;
                std::vector<Schedule> schedules;
                int nice;
                bool shortSlices;
            };
            std::vector<Seen> table;
            table.push_back({"the thread that draws", {scheduleOfThisThread()}, row.processNice, true});
            std::vector<Schedule> started;
            std::thread([&] { started.push_back(scheduleOfThisThread()); }).join();
            table.push_back({"a thread it starts", started, row.processNice, true});
            table.push_back({"walkers of its work", walkersOfWorkStartedHere(), row.processNice, true});
            std::vector<Schedule> lowered;
            std::vector<Schedule> lowWalkers;
            std::thread([&] {
                Platform::lowerCurrentThreadPriority();
                lowered.push_back(scheduleOfThisThread());
                lowWalkers = walkersOfWorkStartedHere();
            }).join();
            table.push_back({"a background thread", lowered, background, false});
            table.push_back({"walkers of background work", lowWalkers, background, false});

            bool ok = true;
            for (const Seen& seen : table) {
                if (seen.schedules.empty()) {
                    std::fprintf(stderr, "%s: none seen\n", seen.kind);
                    ok = false;
                }
                for (const Schedule& schedule : seen.schedules) {
                    const bool isShort = schedule.sliceNs == shortSlice;
                    if (schedule.policy != SCHED_OTHER || schedule.nice != seen.nice ||
                        (slicesHonoured && isShort != seen.shortSlices)) {
                        std::fprintf(stderr, "%s: class %d, nice %d, slice %llu ns\n", seen.kind,
                                     schedule.policy, schedule.nice,
                                     static_cast<unsigned long long>(schedule.sliceNs));
                        ok = false;
                    }
                }
            }
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77) {
            std::printf("[ note ] %s: not run, raising a priority needs the privilege to\n", row.name);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
