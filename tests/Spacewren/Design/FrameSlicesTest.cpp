#include "Spacewren/Design/FrameSlices.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using Spacewren::FrameSlices;

namespace {

// A step that takes a millisecond and notes its number: more than one slice's worth after a few.
FrameSlices::Step counting(std::vector<int>& steps, int count) {
    return [&steps, count] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        steps.push_back(static_cast<int>(steps.size()));
        return static_cast<int>(steps.size()) == count;
    };
}

} // namespace

TEST(FrameSlices, WorkThatFitsOneSliceIsDoneOnceAndWhole) {
    FrameSlices slices;
    int steps = 0;
    int done = 0;
    slices.start([&] { return ++steps == 3; }, [&] { ++done; });
    // A slice is measured in time: on a loaded machine the thread may lose its core inside the first one,
    // and the rest then comes in the next turn. Either way the work is done once, and whole.
    if (slices.isRunning()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !slices.isRunning(); }, 30'000));
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(done, 1);
}

TEST(FrameSlices, LongWorkGoesOverSeveralTurnsWithTheEventLoopInBetween) {
    FrameSlices slices;
    std::vector<int> steps;
    bool otherEvent = false;
    bool otherBeforeDone = false;
    int done = 0;
    QTimer::singleShot(0, [&] { otherEvent = true; });
    slices.start(counting(steps, 40), [&] {
        ++done;
        otherBeforeDone = otherEvent;
    });
    EXPECT_TRUE(slices.isRunning());
    EXPECT_LT(steps.size(), 40u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 1; }, 30'000));
    EXPECT_TRUE(otherBeforeDone);
    ASSERT_EQ(steps.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(steps[static_cast<std::size_t>(i)], i);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
}

TEST(FrameSlices, NewWorkOrAStopDropsTheWorkUnderWay) {
    FrameSlices slices;
    std::vector<int> first;
    std::vector<int> second;
    int firstDone = 0;
    int secondDone = 0;
    slices.start(counting(first, 40), [&] { ++firstDone; });
    ASSERT_TRUE(slices.isRunning());
    const std::size_t firstSteps = first.size();
    slices.start(counting(second, 40), [&] { ++secondDone; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondDone == 1; }, 30'000));
    EXPECT_EQ(first.size(), firstSteps);
    EXPECT_EQ(firstDone, 0);

    std::vector<int> third;
    int thirdDone = 0;
    slices.start(counting(third, 40), [&] { ++thirdDone; });
    slices.stop();
    EXPECT_FALSE(slices.isRunning());
    const std::size_t thirdSteps = third.size();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(third.size(), thirdSteps);
    EXPECT_EQ(thirdDone, 0);
}
