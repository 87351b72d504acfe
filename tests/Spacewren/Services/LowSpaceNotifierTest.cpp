/*
 * Drives a LowSpaceNotifier with made-up readings and a clock the test sets, and reads back what
 * it posted from a recording notification center. Low-space alerts follow an armed flag: a usable
 * reading below the threshold posts and disarms, and a later reading well above the threshold arms
 * again. Fill-rate alerts depend instead on the time of the last one posted.
 */
#include "Spacewren/Services/LowSpaceNotifier.h"

#include "Support/App/RecordingNotificationCenter.h"

#include <gmock/gmock.h>

using namespace Spacewren;
using TestSupport::RecordingNotificationCenter;

namespace {

// center and now must stay declared before notifier, whose initializer takes the center and a
// clock that reads now through this. Changing now therefore moves the notifier's clock, and a
// copied Fixture would still read the original's.
struct Fixture {
    std::shared_ptr<RecordingNotificationCenter> center = std::make_shared<RecordingNotificationCenter>();
    Wrenbase::Date now = Wrenbase::Date(std::chrono::seconds(1'700'000'000));
    LowSpaceNotifier notifier{center, [this] { return now; }, Wrenbase::Locale{}};

    std::vector<std::string> identifiers() const {
        std::vector<std::string> result;
        for (const auto& n : center->delivered) {
            result.push_back(n.identifier);
        }
        return result;
    }
};

} // namespace

TEST(LowSpaceNotifier, PostsOncePerFallAndRearmsOnlyAboveTheMargin) {
    const std::int64_t threshold = 10'000'000'000;
    struct Step {
        std::int64_t available;
        bool posts;
        bool armedAfter;
    };
    // All rows run on one notifier, so their order matters. With a threshold of 10 GB the margin
    // ends at 12 GB: 12'000'000'000 leaves it disarmed, one byte more arms it, and the next 9 GB
    // reading posts again.
    const Step steps[] = {
        {10'000'000'000, false, true}, // equal to the threshold is not below it
        {0, false, true},              // unusable reading
        {9'000'000'000, true, false},
        {8'000'000'000, false, false},
        {0, false, false},
        {-5, false, false},
        {12'000'000'000, false, false}, // exactly at the margin does not re-arm
        {9'000'000'000, false, false},
        {12'000'000'001, false, true},
        {9'000'000'000, true, false},
    };
    Fixture f;
    std::size_t posted = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.available);
        f.notifier.checkLowSpace(step.available, threshold);
        posted += step.posts ? 1 : 0;
        EXPECT_EQ(f.center->delivered.size(), posted);
        EXPECT_EQ(f.notifier.armed(), step.armedAfter);
    }
    ASSERT_EQ(posted, 2u);
    const auto& first = f.center->delivered[0];
    EXPECT_EQ(first.identifier, "low-space");
    EXPECT_EQ(first.title, "Your disk is almost full");
    EXPECT_EQ(first.body.toStdString(), "9.0 GB left. Open Spacewren to see what you can clear.");
}

TEST(LowSpaceNotifier, AThresholdNearTheLargestCountNeverRearms) {
    Fixture f;
    // Adding a margin to this threshold would overflow std::int64_t; a sum wrapped to a negative
    // number would let the next reading re-arm.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max() - 1;
    f.notifier.checkLowSpace(5, huge);
    EXPECT_FALSE(f.notifier.armed());
    f.notifier.checkLowSpace(std::numeric_limits<std::int64_t>::max(), huge);
    EXPECT_FALSE(f.notifier.armed());
    EXPECT_EQ(f.center->delivered.size(), 1u);
}

TEST(LowSpaceNotifier, FillRateAlertsAreAtLeastThreeHoursApart) {
    Fixture f;
    f.notifier.alertFillRate(6'500'000'000);
    ASSERT_EQ(f.center->delivered.size(), 1u) << "the first alert after launch is always posted";
    EXPECT_EQ(f.center->delivered[0].identifier, "fill-rate");
    EXPECT_EQ(f.center->delivered[0].title, "Your disk is filling up fast");
    EXPECT_EQ(f.center->delivered[0].body,
              "About 6.5 GB an hour is going. Open Spacewren to see what is growing.");
    auto first = f.now;
    EXPECT_EQ(f.notifier.lastFillAlert(), first);

    // Three hours are 10'800 seconds: one second less is held back and leaves lastFillAlert
    // unchanged, while the exact interval posts.
    f.now = first + std::chrono::seconds(10'799);
    f.notifier.alertFillRate(7'000'000'000);
    EXPECT_EQ(f.center->delivered.size(), 1u);
    EXPECT_EQ(f.notifier.lastFillAlert(), first);

    f.now = first + std::chrono::seconds(10'800);
    f.notifier.alertFillRate(7'000'000'000);
    EXPECT_EQ(f.center->delivered.size(), 2u);

    // A clock set back does not let an alert through early.
    f.now = first;
    // The time since the last alert is now -10'800 seconds, which counts as too soon.
    f.notifier.alertFillRate(7'000'000'000);
    EXPECT_EQ(f.center->delivered.size(), 2u);
    EXPECT_EQ(f.notifier.lastFillAlert(), first + std::chrono::seconds(10'800));

    // The two kinds keep their own state.
    f.notifier.checkLowSpace(1'000'000'000, 10'000'000'000);
    EXPECT_THAT(f.identifiers(), testing::ElementsAre("fill-rate", "fill-rate", "low-space"));
}
