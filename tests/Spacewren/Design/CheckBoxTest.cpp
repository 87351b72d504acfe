#include "Spacewren/Design/CheckBox.h"

#include "Spacewren/Design/FocusRing.h"

#include "Support/App/ScreenReader.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

#include <gtest/gtest.h>

using namespace Spacewren;

// The box tells a reader every change of its state, whatever made it: Space on the focused box, its owner
// ticking a whole group, a reader's toggle. A state set again unchanged tells nothing.
TEST(CheckBox, EveryChangeOfItsStateIsToldWhateverMadeIt) {
    TestSupport::ScreenReader reader;
    FocusRing::install();
    CheckBox* box = nullptr;
    CheckBox owned(CheckBox::State::off, QStringLiteral("Trip to Lisbon.mov"), [&box] {
        box->setState(box->state() == CheckBox::State::on ? CheckBox::State::off : CheckBox::State::on);
    });
    box = &owned;
    box->setAttribute(Qt::WA_DontShowOnScreen, true);
    box->show();
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(item, nullptr);
    const auto told = [&] { return TestSupport::ScreenReader::tickChanges(box); };

    box->setFocus(Qt::TabFocusReason);
    FocusRing::setShown(box, true);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->state(), CheckBox::State::on);
    EXPECT_TRUE(item->state().checked);
    EXPECT_EQ(told(), 1);

    box->setState(CheckBox::State::mixed);
    EXPECT_EQ(told(), 2);
    EXPECT_TRUE(item->state().checkStateMixed);
    box->setState(CheckBox::State::mixed);
    EXPECT_EQ(told(), 2);

    ASSERT_NE(item->actionInterface(), nullptr);
    EXPECT_TRUE(
        item->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(box->state(), CheckBox::State::on);
    EXPECT_EQ(told(), 3);
}
