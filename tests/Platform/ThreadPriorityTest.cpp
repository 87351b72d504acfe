#include "Platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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

} // namespace
