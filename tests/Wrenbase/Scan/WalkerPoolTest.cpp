#include "Wrenbase/Scan/WalkerPool.h"

#include "Wrenbase/Cancelled.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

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

// Walkers of background work take the idle class, so a thread that wakes to draw takes the core from them at
// once; walkers of work at the main thread's priority keep the usual class. Background means below the main
// thread, wherever the process as a whole was started: a session that raises the application (a negative nice
// value) still has background walkers, and one that lowers it has none until work is put below it.
TEST(WalkerPool, OnlyWorkBelowTheMainThreadWalksInTheIdleClass) {
    const int usual = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    struct Case {
        const char* name;
        int mainNice;
    };
    const Case cases[] = {{"process lowered", std::min(usual + 5, 9)},
                          {"process raised", std::max(usual - 15, -20)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In a child of its own: the test process keeps its priority, its pools and its threads' classes.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()), c.mainNice) != 0) {
                ::_exit(77); // raising needs the privilege to
            }
            // Counts the tasks that pool threads ran, and those of them in the idle class.
            auto walk = [](int offset) {
                std::pair<int, int> seen{0, 0};
                std::thread starter([&] {
                    const auto self = static_cast<id_t>(::gettid());
                    ::setpriority(PRIO_PROCESS, self, ::getpriority(PRIO_PROCESS, self) + offset);
                    std::atomic<int> pooled{0};
                    std::atomic<int> idle{0};
                    const pid_t starterId = ::gettid();
                    WalkerPool::Group group(4);
                    for (int i = 0; i < 16; ++i) {
                        group.add([&](std::stop_token) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(2));
                            // A starter that runs queued tasks too leaves some to the pool.
                            for (int wait = 0; ::gettid() == starterId && pooled == 0 && wait < 10'000;
                                 ++wait) {
                                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            }
                            if (::gettid() != starterId) {
                                ++pooled;
                                idle += ::sched_getscheduler(0) == SCHED_IDLE ? 1 : 0;
                            }
                        });
                    }
                    group.wait();
                    seen = {pooled.load(), idle.load()};
                });
                starter.join();
                return seen;
            };
            const auto [usualPooled, usualIdle] = walk(0);
            const auto [backgroundPooled, backgroundIdle] = walk(10);
            const bool ok = usualPooled > 0 && usualIdle == 0 && backgroundPooled > 0 &&
                            backgroundIdle == backgroundPooled;
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77) {
            std::printf("[ note ] %s: not run, raising a priority needs the privilege to\n", c.name);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
