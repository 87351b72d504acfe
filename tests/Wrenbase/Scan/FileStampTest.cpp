/*
 * Reads stamps of real files in a temporary folder and checks which changes they reveal: an edit
 * that moves the date, a different file put at the same path, and a link as opposed to its target.
 * Dates are set explicitly, so no result depends on how fast the test runs.
 */
#include "Wrenbase/Scan/FileStamp.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace TestSupport;

TEST(FileStamp, MissingItemHasNoStamp) {
    TempDir dir;
    EXPECT_FALSE(FileStamp::read(dir / "nothing"));
}

TEST(FileStamp, KeepsNanosecondsAndNoticesEditsAndReplacement) {
    TempDir dir;
    auto file = dir / "f";
    writeFile(file, "one");
    Date when = dateFromTimespec(1700000000, 123456789);
    setModified(file, when);

    auto first = FileStamp::read(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->modified, when);
    EXPECT_TRUE(first->file);

    // One nanosecond is the smallest step a date can take here, so a stamp rounded to microseconds
    // or seconds would miss this edit.
    setModified(file, when + std::chrono::nanoseconds(1));
    auto touched = FileStamp::read(file);
    ASSERT_TRUE(touched);
    EXPECT_NE(*first, *touched);
    EXPECT_EQ(first->file, touched->file);

    // Replaced by another file with the same date: the identifier differs.
    writeFile(dir / "g", "two");
    setModified(dir / "g", when);
    std::filesystem::rename(dir / "g", file);
    auto replaced = FileStamp::read(file);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->modified, when);
    EXPECT_NE(replaced->file, first->file);
}

TEST(FileStamp, SymbolicLinkIsStampedItself) {
    TempDir dir;
    writeFile(dir / "target", "x");
    std::filesystem::create_symlink(dir / "target", dir / "link");
    auto link = FileStamp::read(dir / "link");
    auto target = FileStamp::read(dir / "target");
    ASSERT_TRUE(link && target);
    EXPECT_NE(link->file, target->file);
}
