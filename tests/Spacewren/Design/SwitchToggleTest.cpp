/*
 * Checks a switch that never flips itself: a click, Space or the accessibility action emits
 * flipped() with the wanted state, and the owner answers with setOn(). The first test walks one
 * switch of each size through that exchange and watches what assistive tools are told; its steps
 * build on each other, as the signal count runs on. The second looks at the drawn track colour.
 */
#include "Spacewren/Design/SwitchToggle.h"

#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/Theme.h"

#include "Support/App/ScreenReader.h"

#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Spacewren;

TEST(SwitchToggle, BothSizesReportOnAndOffAndAskForTheFlippedStateByClickKeyOrAction) {
    TestSupport::ScreenReader reader;
    // Installed before any key is sent, since the keyboard steps below depend on the ring taking
    // the first key.
    FocusRing::install();
    struct Case {
        SwitchToggle::Size size;
        QSize expected;
    };
    for (const Case& c :
         {Case{SwitchToggle::Size::Small, {32, 18}}, Case{SwitchToggle::Size::Regular, {38, 22}}}) {
        SwitchToggle toggle(false, QStringLiteral("Animations"), c.size);
        toggle.setAttribute(Qt::WA_DontShowOnScreen, true);
        toggle.show();
        EXPECT_EQ(toggle.sizeHint(), c.expected);
        EXPECT_EQ(toggle.tint(), Theme::success());
        // Created inside the loop, so the counts start from zero for each size.
        QSignalSpy flips(&toggle, &SwitchToggle::flipped);

        // Fetched once and read again after each change, so it must report the switch's current
        // state and not a snapshot.
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(&toggle);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Animations"));
        EXPECT_TRUE(item->state().checkable);
        EXPECT_FALSE(item->state().checked);
        EXPECT_EQ(item->text(QAccessible::Value), QStringLiteral("off"));
        ASSERT_NE(item->actionInterface(), nullptr);
        EXPECT_TRUE(
            item->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

        // The switch only asks; it shows a new state when its owner sets it.
        item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_EQ(flips.size(), 1);
        EXPECT_TRUE(flips.at(0).at(0).toBool());
        EXPECT_FALSE(toggle.isOn());

        toggle.setOn(true);
        EXPECT_TRUE(item->state().checked);
        EXPECT_EQ(item->text(QAccessible::Value), QStringLiteral("on"));
        EXPECT_GE(TestSupport::ScreenReader::tickChanges(&toggle), 1);

        // From the keyboard the first key only shows the focus ring; Space then flips the switch.
        QTest::keyClick(&toggle, Qt::Key_Space);
        EXPECT_TRUE(FocusRing::isShown(&toggle));
        EXPECT_EQ(flips.size(), 1);
        QTest::keyClick(&toggle, Qt::Key_Space);
        ASSERT_EQ(flips.size(), 2);
        // The owner has set the switch on by now, so the request is for off.
        EXPECT_FALSE(flips.at(1).at(0).toBool());
        QTest::mouseClick(&toggle, Qt::LeftButton);
        EXPECT_EQ(flips.size(), 3);

        // Dimmed, it takes no click, key or action.
        toggle.setEnabled(false);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QTest::keyClick(&toggle, Qt::Key_Space);
        item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // Still the three requests from before: the action, the second Space and the click.
        EXPECT_EQ(flips.size(), 3);
    }
}

TEST(SwitchToggle, DrawsItsTintWhenOnAndFadesWhenDimmed) {
    SwitchToggle toggle(true, QStringLiteral("Autopilot"), SwitchToggle::Size::Small,
                        QColor(0xE9, 0xC9, 0x41));
    toggle.setAttribute(Qt::WA_DontShowOnScreen, true);
    toggle.resize(toggle.sizeHint());
    toggle.show();
    // Near the left end at mid-height the track is bare, as the knob of a switch that is on
    // doesn't cover that point. The colour is there in the first grab, so a switch built on needs
    // no animation to show it.
    const QColor track = toggle.grab().toImage().pixelColor(5, toggle.height() / 2);
    EXPECT_EQ(track, QColor(0xE9, 0xC9, 0x41));
    toggle.setEnabled(false);
    const QColor dimmed = toggle.grab().toImage().pixelColor(5, toggle.height() / 2);
    EXPECT_NE(dimmed, track);
}
