/*
 * Runs reveals, fades and row dissolves without real waiting. The fixture makes the motion clock
 * return its own variable; a test starts an effect, moves time with at() and checks heights and
 * graphics effects on the way and at the end. A finished effect must leave the row with its own
 * height limits and no graphics effect.
 */
#include "Spacewren/Design/FadeIn.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Reveal.h"
#include "Spacewren/Design/RowDissolve.h"
#include "Spacewren/Design/Transition.h"

#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

// A column of two 40-point rows in a shown window, on a stopped motion clock.
class MotionEffectsTest : public ::testing::Test {
  protected:
    MotionEffectsTest() {
        // The clock reads the now member through this, so the destructor has to take it away
        // before the fixture is gone.
        Motion::setClock([this] { return now; });
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (QWidget** row : {&first, &second}) {
            *row = new QWidget;
            (*row)->setFixedHeight(40);
            layout->addWidget(*row);
        }
        // Takes up the rest of the 200-point window, so that the rows keep their 40 points and
        // close up when one shrinks.
        layout->addStretch(1);
        window.resize(300, 200);
        window.setAttribute(Qt::WA_DontShowOnScreen, true);
        window.show();
        QCoreApplication::processEvents();
    }
    ~MotionEffectsTest() override { Motion::setClock({}); }

    // Moves the clock and lets every motion below the window take the moment.
    void at(double seconds) {
        // The time counts from the start of the test and not from the last call: at(1.25) after
        // at(1) moves the clock on by a quarter second.
        now = 10 + seconds;
        for (Transition* transition : window.findChildren<Transition*>()) {
            transition->advance();
        }
        // Applies the changed height limits at once, so heights can be read without running the
        // event loop.
        layout->activate();
    }

    double now = 10;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    QWidget* first = nullptr;
    QWidget* second = nullptr;
};

} // namespace

TEST_F(MotionEffectsTest, RevealOpensAndClosesWithItsHeight) {
    second->hide();
    reveal(second, true, Timing::linear(1));
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->maximumHeight(), 0);
    EXPECT_NE(second->graphicsEffect(), nullptr);
    at(0.5);
    EXPECT_EQ(second->maximumHeight(), 20);
    at(1);
    EXPECT_EQ(second->maximumHeight(), 40); // its own limits again
    EXPECT_EQ(second->minimumHeight(), 40);
    EXPECT_EQ(second->graphicsEffect(), nullptr);

    // This starts with the clock at 1, so at(1.25) is a quarter of the way: 40 less 10 leaves 30.
    // The row is hidden only when the motion ends, at 2.
    reveal(second, false, Timing::linear(1));
    at(1.25);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->maximumHeight(), 30);
    at(2);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(second->maximumHeight(), 40);
}

TEST_F(MotionEffectsTest, NothingMovesWithAnimationsOff) {
    // Set on the window, the preference also holds for the rows inside it.
    MotionPreference{.enabled = false}.apply(&window);
    reveal(second, false, Timing::linear(1));
    EXPECT_FALSE(second->isVisible());
    // With animations off there is no leaving row at all, so a caller must expect null.
    EXPECT_EQ(LeavingRow::leave(layout, 0, first->grab(), 5, 0x5AC8FA, Timing::easeIn(0.6)), nullptr);
    fadeScaleIn(first, 0.96, Timing::spring(0.3, 1));
    fadeIn(first, Timing::spring(0.32, 1));
    dissolveIn(first, 5, 0x5AC8FA, Timing::easeIn(0.6));
    EXPECT_EQ(first->graphicsEffect(), nullptr);
    EXPECT_EQ(first->maximumHeight(), 40);
    EXPECT_TRUE(window.findChildren<Transition*>().isEmpty());
}

TEST_F(MotionEffectsTest, ALeavingRowClosesItsRoomThenGoes) {
    // A QPointer turns null when its object is deleted, which is how the end of the row is seen
    // below.
    QPointer<LeavingRow> leaving =
        LeavingRow::leave(layout, 1, second->grab(), 5, 0x5AC8FA, Timing::linear(0.6));
    ASSERT_NE(leaving, nullptr);
    EXPECT_EQ(layout->indexOf(leaving), 1);
    EXPECT_EQ(leaving->height(), 40);
    at(0.3);
    EXPECT_NEAR(leaving->progress(), 0.5, 1e-9);
    EXPECT_EQ(leaving->height(), 20);
    at(0.6);
    // Deferred deletes wait for the event loop, which doesn't run here, so they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(leaving, nullptr);
}

TEST_F(MotionEffectsTest, AnEnteringRowOpensAsItAssembles) {
    dissolveIn(second, 5, 0x5AC8FA, Timing::linear(0.6));
    // The row is closed from the start, before the clock moves, so it never shows at full height
    // first.
    EXPECT_EQ(second->maximumHeight(), 0);
    EXPECT_NE(second->graphicsEffect(), nullptr);
    at(0.3);
    EXPECT_EQ(second->maximumHeight(), 20);
    at(0.6);
    EXPECT_EQ(second->graphicsEffect(), nullptr);
    EXPECT_EQ(second->minimumHeight(), 40); // its own limits again
    EXPECT_EQ(second->maximumHeight(), 40);
}

TEST_F(MotionEffectsTest, FadesEndWithoutTheirEffect) {
    fadeScaleIn(first, 0.96, Timing::spring(0.3, 1));
    ASSERT_NE(first->graphicsEffect(), nullptr);
    // At 0.1 the motion is still under way and the effect must stay; by 1 it has ended and the
    // effect must be gone.
    at(0.1);
    EXPECT_NE(first->graphicsEffect(), nullptr);
    at(1);
    EXPECT_EQ(first->graphicsEffect(), nullptr);
}
