/*
 * Checks the path expansion and the fixed figures that the demo shows. The first test runs a table
 * of tilde paths against several homes, then compares the special Trash path with the platform's
 * own folder. The second ties category sizes, volume total, Trash and free space together, so a
 * change to one figure has to be balanced in the others.
 */
#include "Spacewren/Demo/DemoData.h"

#include "Platform/Trash.h"
#include "Spacewren/Services/ExpandHome.h"

#include <gtest/gtest.h>

using namespace Spacewren;
using Wrenbase::Category;

TEST(ExpandHome, PutsTildePathsUnderTheHomeAndLeavesOthers) {
    struct Case {
        std::string path;
        std::filesystem::path home;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"~/Movies/a.mov", "/Users/maren", "/Users/maren/Movies/a.mov"},
        {"~/Movies", "/Users/maren/", "/Users/maren/Movies"},
        {"~", "/Users/maren", "/Users/maren"},
        {"~/.npm", "/", "/.npm"},
        {"/Applications/Figma.app", "/Users/maren", "/Applications/Figma.app"},
        {"/private/tmp/~x", "/Users/maren", "/private/tmp/~x"},
        {"~/.Trashcan", "/Users/maren", "/Users/maren/.Trashcan"},
    };
    for (const Case& c : cases) {
        // Compared as native text, since path equality ignores doubled separators and would let
        // /Users/maren//Movies pass.
        EXPECT_EQ(expandHome(c.path, c.home).native(), c.expected) << c.path;
    }
    // The user's Trash is this system's Trash folder of that home.
    EXPECT_EQ(expandHome("~/.Trash", "/Users/maren"), Platform::trashFolder("/Users/maren"));
    EXPECT_EQ(expandHome("~/.Trash/Old exports", "/Users/maren"),
              Platform::trashFolder("/Users/maren") / "Old exports");
}

TEST(DemoData, CategorySizesAreWholeBytesAddingUpExactly) {
    const auto& sizes = DemoData::demoCategorySizes();
    ASSERT_EQ(sizes.size(), 9u);
    std::int64_t total = 0;
    for (Category category : Wrenbase::allCategories) {
        total += sizes.at(category);
    }
    EXPECT_EQ(total, 380'300'000'000);
    // Figures a double would truncate by a byte.
    EXPECT_EQ(sizes.at(Category::systemData), 88'600'000'000);
    EXPECT_EQ(sizes.at(Category::developer), 36'300'000'000);
    EXPECT_EQ(sizes.at(Category::trash), 600'000'000);
    // Swaps the table's Trash share for demoTrashBytes before subtracting. With 600,000,000 in
    // both, 512,000,000,000 - 380,300,000,000 leaves 131,700,000,000.
    EXPECT_EQ(DemoData::demoTotalBytes - (total - sizes.at(Category::trash) + DemoData::demoTrashBytes),
              131'700'000'000);

    std::size_t paths = 0;
    for (const auto& [category, row] : DemoData::demoScanPaths()) {
        paths += row.size();
    }
    EXPECT_EQ(paths, 18u);
    // System data has a size but no paths, so looking it up here with at() would throw.
    EXPECT_FALSE(DemoData::demoScanPaths().contains(Category::systemData));
}
