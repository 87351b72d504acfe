/*
 * Checks when a press and a release count as a click. Made-up mouse events go straight to the
 * tracker, first with a widget whose area decides whether the release hit, then with the caller's
 * own yes or no. The press has to come first and is used up by the next release, whatever the
 * answer was.
 */
#include "Spacewren/Design/ClickTracker.h"

#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace Spacewren;

namespace {

QMouseEvent mouse(QEvent::Type type, Qt::MouseButton button, QPointF at = {5, 5}) {
    // Qt leaves the released button out of the buttons still held, so a release is built with
    // none.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    return QMouseEvent(type, at, at, button, held, Qt::NoModifier);
}

} // namespace

TEST(ClickTracker, ALeftPressAndALeftReleaseOverTheTargetMakeOneClick) {
    struct Case {
        const char* name;
        std::optional<QEvent::Type> press; // none: a release without a press
        Qt::MouseButton pressed;
        Qt::MouseButton released;
        QPointF releasedAt;
        bool click;
    };
    const Case cases[] = {
        {"left inside", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5}, true},
        {"a double click's second press",
         QEvent::MouseButtonDblClick,
         Qt::LeftButton,
         Qt::LeftButton,
         {5, 5},
         true},
        {"released outside", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {50, 5}, false},
        {"released on the edge, outside",
         QEvent::MouseButtonPress,
         Qt::LeftButton,
         Qt::LeftButton,
         {20, 5},
         false},
        {"right button", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5}, false},
        {"right press, left release",
         QEvent::MouseButtonPress,
         Qt::RightButton,
         Qt::LeftButton,
         {5, 5},
         false},
        {"left press, right release",
         QEvent::MouseButtonPress,
         Qt::LeftButton,
         Qt::RightButton,
         {5, 5},
         false},
        {"release without a press", std::nullopt, Qt::LeftButton, Qt::LeftButton, {5, 5}, false},
    };
    QWidget widget;
    // Pixels run from 0 to 19 across, so x = 5 is inside and x = 20 is the first position outside.
    widget.resize(20, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tracker for each case, so no press is left over from the one before.
        ClickTracker tracker;
        if (c.press) {
            tracker.press(mouse(*c.press, c.pressed));
        }
        EXPECT_EQ(tracker.release(mouse(QEvent::MouseButtonRelease, c.released, c.releasedAt), widget),
                  c.click);
        // A release forgets the press: a second release is never a click.
        EXPECT_FALSE(tracker.release(mouse(QEvent::MouseButtonRelease, Qt::LeftButton), widget));
    }
}

TEST(ClickTracker, ARowTargetIsTheCallersToJudge) {
    ClickTracker tracker;
    tracker.press(mouse(QEvent::MouseButtonPress, Qt::LeftButton));
    EXPECT_FALSE(tracker.release(mouse(QEvent::MouseButtonRelease, Qt::LeftButton), false));
    // Pressed again because the refused release above has already used up the first press.
    tracker.press(mouse(QEvent::MouseButtonPress, Qt::LeftButton));
    EXPECT_TRUE(tracker.release(mouse(QEvent::MouseButtonRelease, Qt::LeftButton), true));
}
