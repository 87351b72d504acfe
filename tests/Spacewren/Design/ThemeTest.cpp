/*
 * Checks the colours, labels and path shortening the interface shares, then the motion settings
 * and the buttons that obey them. Colours are compared with literal values, so a deliberate change
 * of palette has to be made here too. Motion settings are applied to a root widget and read
 * through its children, and the buttons are asked for their opacity, shadow and hover progress
 * instead of being compared as pictures.
 */
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/ThemedButton.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace Spacewren;
using Wrenbase::Category;

TEST(Theme, HexAndBlendedColors) {
    const QColor blue = hexColor(0x4F8FE8);
    EXPECT_EQ(blue.rgb(), qRgb(0x4F, 0x8F, 0xE8));
    EXPECT_EQ(blue.alphaF(), 1.0f);
    EXPECT_EQ(blendedColor(0x4F8FE8, 0).rgb(), blue.rgb());
    // An amount of 1 gives white whatever the base colour, and 0 gives the base itself. Black at
    // 0.5 therefore ends up at half in each channel.
    for (std::uint32_t hex : {0x000000u, 0x4F8FE8u, 0xE5484Du, 0xFFFFFFu}) {
        EXPECT_EQ(blendedColor(hex, 1).rgb(), qRgb(255, 255, 255)) << hex;
    }
    const QColor grey = blendedColor(0x000000, 0.5);
    EXPECT_NEAR(grey.redF(), 0.5, 0.001);
    EXPECT_NEAR(grey.greenF(), 0.5, 0.001);
    EXPECT_NEAR(grey.blueF(), 0.5, 0.001);
    EXPECT_NEAR(Theme::freeCell().alphaF(), 0.09, 0.001);
    EXPECT_EQ(Theme::window().rgb(), qRgb(0x14, 0x15, 0x16));
    EXPECT_EQ(&Theme::text(), &Theme::text()); // built once, shared
}

TEST(Theme, CategoryColorsAndLabels) {
    const std::vector<std::uint32_t> hexes = {0x4F8FE8, 0x5BDB75, 0xE13CA1, 0x9B6BF2, 0x33D6E0,
                                              0xE9C941, 0xA9AFB9, 0xF0883E, 0xE5484D};
    const QStringList labels = {"Apps",  "Developer",   "Photos", "Movies", "Documents",
                                "Music", "System data", "Caches", "Trash"};
    // Both tables are matched to allCategories by position, so adding or moving a category needs
    // the same change in each; the hex table is indexed without a bounds check.
    for (std::size_t i = 0; i < Wrenbase::allCategories.size(); ++i) {
        EXPECT_EQ(categoryHex(Wrenbase::allCategories[i]), hexes[i]) << i;
        EXPECT_EQ(categoryLabel(Wrenbase::allCategories[i]), labels[static_cast<qsizetype>(i)]);
    }
}

TEST(Theme, LeftoversShareThePhotosColour) {
    EXPECT_EQ(sectionHex(AppSection::leftovers), categoryHex(Category::photos));
}

TEST(Theme, AbbreviatedPath) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // The home folder matches only as a whole path component: /Users/meg begins with the same
    // letters as /Users/me but stays as it is. A trailing slash is kept.
    const std::vector<Case> cases = {
        {"/Users/me", "~"},
        {"/Users/me/Library/Caches", "~/Library/Caches"},
        {"/Users/meg/Documents", "/Users/meg/Documents"},
        {"/Applications", "/Applications"},
        {"/Users/me/", "~/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(abbreviatedPath(c.path, "/Users/me"), c.expected) << c.path;
    }
}

TEST(MotionPreference, SwitchesBelowTheRoot) {
    QWidget root;
    QWidget child(&root);
    EXPECT_FALSE(Motion::reduceMotion(&child));
    // Lengths go in as seconds and come out as whole milliseconds: 0.12 becomes 120.
    EXPECT_EQ(Motion::duration(&child, 0.12), 120);

    MotionPreference{false, false}.apply(&root); // animations off
    EXPECT_TRUE(Motion::reduceMotion(&child));
    EXPECT_TRUE(Motion::animationsSuppressed(&child));
    EXPECT_EQ(Motion::duration(&child, 0.12), 0);

    // Either switch makes reduceMotion() true, but only turning animations off suppresses them and
    // brings durations to 0. Code that tests reduceMotion() must not take it to mean that nothing
    // animates.
    MotionPreference{true, true}.apply(&root); // the desktop asks for less motion: animations stay
    EXPECT_TRUE(Motion::reduceMotion(&child));
    EXPECT_FALSE(Motion::animationsSuppressed(&child));
    EXPECT_EQ(Motion::duration(&child, 0.12), 120);

    MotionPreference{true, false}.apply(&root);
    EXPECT_FALSE(Motion::reduceMotion(&child));
}

TEST(ThemedButton, States) {
    QuietButton quiet(QStringLiteral("Add"));
    EXPECT_EQ(quiet.labelOpacity(), 1.0);
    quiet.setDown(true);
    EXPECT_EQ(quiet.labelOpacity(), 0.7);
    // Still held down at this point, so 0.5 shows that being disabled wins over the pressed 0.7.
    // Hovering doesn't change it either.
    quiet.setEnabled(false);
    EXPECT_EQ(quiet.labelOpacity(), 0.5);
    quiet.setDown(false);
    quiet.setHovering(true);
    EXPECT_EQ(quiet.labelOpacity(), 0.5);

    AccentButton accent(QStringLiteral("Clean"), 0xF0883E);
    EXPECT_NEAR(accent.shadowColor().alphaF(), 0.3, 0.01);
    EXPECT_EQ(accent.shadowRadius(), 8);
    accent.setHovering(true); // hidden: the change shows at once
    EXPECT_NEAR(accent.shadowColor().alphaF(), 0.55, 0.01);
    EXPECT_EQ(accent.shadowRadius(), 14);
    accent.setEnabled(false);
    EXPECT_EQ(accent.shadowColor().alpha(), 0); // clear; only the invisible radius follows the hover
    EXPECT_EQ(accent.shadowRadius(), 14);
}

TEST(ThemedButton, HoverEasesInUnlessAnimationsAreOff) {
    QWidget root;
    root.setAttribute(Qt::WA_DontShowOnScreen, true);
    auto* pill = new PillButton(QStringLiteral("Rescan"), &root);
    // The root has to be shown for the easing to run, since a hidden button takes its new state at
    // once.
    root.show();
    pill->setHovering(true);
    // Read before the event loop has run again, so the easing can't have finished.
    EXPECT_LT(pill->hoverProgress(), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pill->hoverProgress() == 1.0; }, 10'000));

    MotionPreference{false, false}.apply(&root);
    pill->setHovering(false);
    // Checked without waiting: with animations off the progress drops from 1 to 0 inside the call.
    EXPECT_EQ(pill->hoverProgress(), 0.0);
}
