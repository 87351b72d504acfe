#include "Platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace {

int niceOfThisThread() {
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

TEST(ThreadPriority, LowersTheCallingThreadOnceAndLeavesTheOthersAlone) {
    const int before = niceOfThisThread();
    int lowered = 0;
    int again = 0;
    std::thread worker([&] {
        Platform::lowerCurrentThreadPriority();
        lowered = niceOfThisThread();
        Platform::lowerCurrentThreadPriority();
        again = niceOfThisThread();
    });
    worker.join();
    EXPECT_EQ(lowered, std::min(before + Platform::backgroundNiceStep, 19));
    EXPECT_EQ(again, lowered);
    EXPECT_EQ(niceOfThisThread(), before);
}

// How often the calling thread gave up its core of its own accord (slept or waited).
long voluntarySwitches() {
    std::ifstream status("/proc/thread-self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

// Only a thread below the main thread gives way, and only while the main thread is in a pass: it sleeps then,
// which shows as a switch it made of its own accord.
TEST(ThreadPriority, OnlyABackgroundThreadGivesWayAndOnlyWhileTheMainThreadIsInAPass) {
    struct Case {
        const char* name;
        bool background;
        bool inPass;
        bool givesWay;
    };
    const Case cases[] = {
        {"background thread, main thread in a pass", true, true, true},
        {"background thread, main thread waiting", true, false, false},
        {"thread at the main thread's priority, main thread in a pass", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::markMainThreadPass(c.inPass);
        long before = 0;
        long after = 0;
        // Each case on a thread of its own: it has given no way yet.
        std::thread worker([&] {
            if (c.background) {
                Platform::lowerCurrentThreadPriority();
            }
            before = voluntarySwitches();
            Platform::giveWayToMainThread();
            after = voluntarySwitches();
        });
        worker.join();
        ASSERT_GE(before, 0);
        if (c.givesWay) {
            EXPECT_GT(after, before);
        } else {
            EXPECT_EQ(after, before);
        }
    }
    Platform::markMainThreadPass(false);
}

} // namespace
