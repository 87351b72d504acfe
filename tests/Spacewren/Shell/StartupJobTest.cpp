#include "Spacewren/Shell/StartupJob.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace Spacewren;

namespace {

// A pool of one thread, held by a task of its own until `free` is called.
struct HeldPool {
    QThreadPool pool;
    QSemaphore holding;
    QSemaphore gate;

    HeldPool() {
        pool.setMaxThreadCount(1);
        pool.start([this] {
            holding.release();
            gate.acquire();
        });
        holding.acquire();
    }
    ~HeldPool() { free(); }
    void free() {
        if (!freed) {
            freed = true;
            gate.release();
        }
        pool.waitForDone();
    }
    bool freed = false;
};

TEST(StartupJob, AJobThatHasNotStartedWhenItsOwnerGoesNeverRuns) {
    HeldPool held;
    std::atomic_bool ran{false};
    {
        StartupJob job(held.pool, [&] { ran = true; });
    }
    held.free();
    EXPECT_FALSE(ran) << "it ran after its owner had gone";
}

TEST(StartupJob, AJobThatRunsWhenItsOwnerGoesIsWaitedFor) {
    QThreadPool pool;
    QSemaphore running;
    QSemaphore gate;
    std::atomic_bool finished{false};
    std::optional<StartupJob> job;
    job.emplace(pool, [&] {
        running.release();
        gate.acquire();
        finished = true;
    });
    running.acquire();
    // Let go a moment after the owner starts to go: an owner that did not wait would be gone by then.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.release();
    });
    job.reset();
    EXPECT_TRUE(finished) << "the owner went while its job still ran";
    opener.join();
    pool.waitForDone();
}

TEST(StartupJob, AJobThatHasEndedLeavesItsOwnerFreeToGo) {
    QThreadPool pool;
    std::atomic_bool ran{false};
    {
        StartupJob job(pool, [&] { ran = true; });
        pool.waitForDone();
    }
    EXPECT_TRUE(ran);
}

} // namespace
