/*
 * Pins down the motion curves and the transition that plays them. Spring gives the covered
 * fraction of a move at a time, Timing cuts a curve to a finite length, and Transition turns the
 * fraction into values handed to its callback. The transition tests replace the motion clock, so
 * time passes only when they add to it, and advance() must follow for the value to change.
 */
#include "Spacewren/Design/Spring.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Transition.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace Spacewren;

namespace {

struct SpringCase {
    double response;
    double damping;
    double seconds;
    double fraction;
};

struct SettleCase {
    double response;
    double damping;
    double points;
    double seconds;
};

// Stops the motion clock at a chosen moment for the length of a test.
class StoppedClock {
  public:
    // The lambda reads the member at each call, so a test moves time by changing `now`. It holds
    // this object's address, so the object must stay in place while the clock is set.
    StoppedClock() {
        Motion::setClock([this] { return now; });
    }
    // Removes the lambda before `now` goes away, so later tests don't read through a dead pointer.
    ~StoppedClock() { Motion::setClock({}); }
    double now = 100;
};

} // namespace

TEST(SpringTiming, FractionAtKeyTimes) {
    // With damping 1 the fraction is 1 - e^(-x) * (1 + x), where x = 2 * pi * seconds / response.
    // At half the response x is pi, which gives 0.82103 for 0.3 and 0.32 alike.
    const std::vector<SpringCase> cases = {
        {0.3, 1, 0, 0},
        {0.3, 1, 0.075, 0.46558},
        {0.3, 1, 0.15, 0.82103},
        {0.3, 1, 0.3, 0.98640},
        {0.32, 1, 0.16, 0.82103},
        {0.5, 0.85, 0.25, 0.89451},
        {0.5, 0.85, 0.5, 1.00602}, // underdamped: past the target, then back
    };
    for (const SpringCase& c : cases) {
        EXPECT_NEAR(Spring({c.response, c.damping}).fraction(c.seconds), c.fraction, 1e-4)
            << c.response << " " << c.damping << " at " << c.seconds;
    }
}

TEST(SpringTiming, CriticalDampingNeverOvershoots) {
    const Spring spring{0.35, 1};
    double last = 0;
    for (double t = 0; t < 2; t += 0.01) {
        const double value = spring.fraction(t);
        EXPECT_LE(value, 1.0);
        EXPECT_GE(value, last);
        last = value;
    }
}

TEST(SpringTiming, SettlesWithinHalfAPoint) {
    // The half point is measured against the distance: over 100 points the fraction must be within
    // 0.005 of 1, over 600 within 0.00083, which takes longer.
    const std::vector<SettleCase> cases = {
        {0.3, 1, 100, 0.3547},
        {0.5, 0.85, 100, 0.5385}, // the overshoot of 0.6 points keeps it going past the first arrival
        {0.32, 1, 600, 0.4805},
        {0.28, 0.85, 40, 0.1953},
        {0.3, 1, 0.4, 0}, // a move of less than half a point is over before it starts
    };
    for (const SettleCase& c : cases) {
        const Spring spring{c.response, c.damping};
        const double settled = spring.settlingTime(c.points);
        EXPECT_NEAR(settled, c.seconds, 0.002) << c.response << " " << c.damping << " over " << c.points;
        // Samples a further second, because an underdamped spring could come within reach of the
        // target and leave it again.
        for (double t = settled; t < settled + 1; t += 0.005) {
            EXPECT_LT(std::abs(1 - spring.fraction(t)) * c.points, 0.5) << t;
        }
    }
}

TEST(SpringTiming, TimingEndsExactlyAtTheTarget) {
    const Timing spring = Timing::spring(0.3, 1, 100);
    EXPECT_NEAR(spring.length(), 0.3547, 0.002);
    // A spring only approaches 1 and may be half a point short at this moment, so the timing has
    // to end on exactly 1.
    EXPECT_EQ(spring.fraction(spring.length()), 1.0);
    const Timing easeIn = Timing::easeIn(0.7);
    EXPECT_EQ(easeIn.fraction(0), 0.0);
    EXPECT_LT(easeIn.fraction(0.35), 0.5); // slow start
    EXPECT_EQ(easeIn.fraction(0.7), 1.0);
    const Timing easeInOut = Timing::easeInOut(0.3);
    EXPECT_NEAR(easeInOut.fraction(0.15), 0.5, 1e-3);
}

TEST(SpringTransition, StartMiddleEnd) {
    StoppedClock clock;
    QWidget owner;
    std::vector<double> applied;
    Transition transition(&owner, 0, [&applied](double value) { applied.push_back(value); });
    transition.animate(100, Timing::spring(0.3, 1, 100));
    EXPECT_TRUE(transition.isRunning());
    EXPECT_EQ(transition.value(), 0);
    // Half the response: 0.82103 of the way to 100.
    clock.now += 0.15;
    transition.advance();
    EXPECT_NEAR(transition.value(), 82.103, 0.01);
    clock.now += 1;
    transition.advance();
    EXPECT_EQ(transition.value(), 100);
    EXPECT_FALSE(transition.isRunning());
    EXPECT_EQ(applied.back(), 100);
}

TEST(SpringTransition, RetargetsFromWhereItStands) {
    StoppedClock clock;
    QWidget owner;
    Transition transition(&owner, 0, {});
    transition.animate(1, Timing::linear(1));
    clock.now += 0.5;
    transition.advance();
    transition.animate(0, Timing::linear(1));
    clock.now += 0.5;
    transition.advance();
    // The first move had reached 0.5, and half of the way back from there is 0.25. Restarting from
    // the old target of 1 would give 0.5.
    EXPECT_NEAR(transition.value(), 0.25, 1e-9);
}

TEST(SpringTransition, JumpsWithAnimationsOff) {
    StoppedClock clock;
    QWidget owner;
    MotionPreference{false, false}.apply(&owner);
    // Starts at a value no move here produces, so the check shows that the jump also reaches the
    // callback.
    double applied = -1;
    Transition transition(&owner, 0, [&applied](double value) { applied = value; });
    transition.animate(1, Timing::spring(0.3, 1));
    EXPECT_FALSE(transition.isRunning());
    EXPECT_EQ(applied, 1);
}
