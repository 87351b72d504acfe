/*
 * Checks that work given to whenDrawn runs at once while nothing is held, and otherwise waits in
 * order for drawn() or for the hold to end by itself. The calls share static state, so both tests
 * finish with the hold released.
 */
#include "Spacewren/Services/FirstFrame.h"

#include <QTest>

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Spacewren;

TEST(FirstFrame, WorkWaitsForTheFrameThenRunsInOrder) {
    std::vector<std::string> ran;
    // No window being shown: at once.
    FirstFrame::whenDrawn([&] { ran.push_back("free"); });
    EXPECT_EQ(ran, std::vector<std::string>{"free"});

    FirstFrame::hold();
    FirstFrame::whenDrawn([&] { ran.push_back("first"); });
    FirstFrame::whenDrawn([&] { ran.push_back("second"); });
    // Only "free" has run; both later items wait for drawn().
    EXPECT_EQ(ran.size(), 1u);
    FirstFrame::drawn();
    EXPECT_THAT(ran, testing::ElementsAre("free", "first", "second"));
    EXPECT_FALSE(FirstFrame::isHeld());
}

// A window that never draws (never exposed) holds nothing for long.
TEST(FirstFrame, AHoldEndsByItselfWithoutAFrame) {
    bool ran = false;
    FirstFrame::hold();
    FirstFrame::whenDrawn([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 120'000));
    EXPECT_FALSE(FirstFrame::isHeld());
}
