/*
 * Builds small trees with dates set on either side of a fixed cutoff and asks two questions of
 * them: whether the tree is idle, and how much space it takes if it is. The two mostly agree, so
 * many tests put both questions to the same tree. They part over a mounted volume, which only the
 * first looks into, and over the root's date, which only the first can be told to ignore. Tests
 * that need another user or a mount run in a callback that reports through its exit code.
 */
#include "Wrenbase/Scan/IdleCheck.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

const Date cutoff = dateFromTimespec(1'700'000'000, 500);
const Date old = cutoff - std::chrono::hours(24);
// The smallest step past the cutoff, so that any rounding of dates would show up as a wrong
// answer.
const Date later = cutoff + std::chrono::nanoseconds(1);
const std::set<std::string> none;

// An old tree: root/a, root/sub/b, root/sub/deeper/c, every date `old` (folders last, so writes do not renew
// them).
void oldTree(const fs::path& root) {
    writeFile(root / "a", "aaaa");
    writeFileOfSize(root / "sub/b", 10000);
    writeFile(root / "sub/deeper/c", "c");
    for (const auto& item :
         {root / "a", root / "sub/b", root / "sub/deeper/c", root / "sub/deeper", root / "sub", root}) {
        setModified(item, old);
    }
}

} // namespace

TEST(IdleCheck, CutoffIsInclusiveAnywhereInTheTree) {
    struct Case {
        const char* item;
        Date date;
        bool idle;
    };
    // Each late case changes a single item, and one of them is a folder, so folder dates count as
    // well as file dates.
    const Case cases[] = {
        {"a", cutoff, true},
        {"a", later, false},
        {"sub/deeper/c", cutoff, true},
        {"sub/deeper/c", later, false},
        {"sub/deeper", later, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.idle ? " at cutoff" : " after cutoff"));
        TempDir dir;
        oldTree(dir.path());
        setModified(dir / c.item, c.date);
        EXPECT_EQ(IdleCheck::isIdle(dir.path(), cutoff, 1000, none, true), c.idle);
        EXPECT_EQ(IdleCheck::idleSize(dir.path(), cutoff, 1000).has_value(), c.idle);
    }
}

TEST(IdleCheck, LimitCountsItemsBelowTheRoot) {
    // The tree has 5 items below the root: a, sub, sub/b, sub/deeper, sub/deeper/c.
    TempDir dir;
    oldTree(dir.path());
    for (std::int64_t limit : {5, 4, 0}) {
        SCOPED_TRACE(limit);
        // The limit is inclusive: five items pass with a limit of 5 and fail with 4.
        bool within = limit >= 5;
        EXPECT_EQ(IdleCheck::isIdle(dir.path(), cutoff, limit, none, true), within);
        EXPECT_EQ(IdleCheck::idleSize(dir.path(), cutoff, limit).has_value(), within);
    }
    // An empty folder visits nothing, even with a limit of 0.
    fs::create_directory(dir / "empty");
    setModified(dir / "empty", old);
    EXPECT_TRUE(IdleCheck::isIdle(dir / "empty", cutoff, 0, none, true));
    // The answer here is a size of 0, which is not the same as no size, the answer for a busy
    // tree.
    EXPECT_EQ(IdleCheck::idleSize(dir / "empty", cutoff, 0), 0);
}

TEST(IdleCheck, NamedFoldersAreCountedButNotEntered) {
    TempDir dir;
    auto root = dir / "project";
    oldTree(root);
    writeFile(root / "node_modules/pkg/index.js", "new");
    writeFile(root / "sub/dist", "a plain file with a skipped name");
    setModified(root / "sub/dist", old);
    // Creating sub/dist renewed the date of sub, and creating node_modules renewed that of the
    // root. Both are set back after the last write, or they would make the tree busy by
    // themselves.
    setModified(root / "sub", old);
    setModified(root, old);
    // node_modules and its contents are new; the folder counts as one item: 5 + node_modules + sub/dist.
    std::set<std::string> skipping = {"node_modules", "dist"};
    // The date of node_modules is new too, so passing here shows that a skipped folder's own date
    // is not compared either.
    EXPECT_TRUE(IdleCheck::isIdle(root, cutoff, 7, skipping, true));
    EXPECT_FALSE(IdleCheck::isIdle(root, cutoff, 6, skipping, true));
    EXPECT_FALSE(IdleCheck::isIdle(root, cutoff, 100, none, true));

    // A plain file with a skipped name is compared like any other item.
    setModified(root / "sub/dist", later);
    setModified(root / "sub", old);
    EXPECT_FALSE(IdleCheck::isIdle(root, cutoff, 100, skipping, true));
}

TEST(IdleCheck, RootDateIsExaminedOnlyWhenAsked) {
    TempDir dir;
    oldTree(dir.path());
    setModified(dir.path(), later);
    EXPECT_TRUE(IdleCheck::isIdle(dir.path(), cutoff, 100, none, false));
    EXPECT_FALSE(IdleCheck::isIdle(dir.path(), cutoff, 100, none, true));
    // The size has no such switch and takes the root's date into account.
    EXPECT_FALSE(IdleCheck::idleSize(dir.path(), cutoff, 100));
}

TEST(IdleCheck, PlainFileRoot) {
    TempDir dir;
    writeFileOfSize(dir / "file", 5000);
    setModified(dir / "file", old);
    // The root is not counted as an item, so a limit of 0 is enough for a plain file.
    EXPECT_TRUE(IdleCheck::isIdle(dir / "file", cutoff, 0, none, true));
    EXPECT_EQ(IdleCheck::idleSize(dir / "file", cutoff, 0), allocated(dir / "file"));
    setModified(dir / "file", later);
    EXPECT_FALSE(IdleCheck::isIdle(dir / "file", cutoff, 0, none, true));
    EXPECT_TRUE(IdleCheck::isIdle(dir / "file", cutoff, 0, none, false));
    EXPECT_FALSE(IdleCheck::idleSize(dir / "file", cutoff, 0));
}

TEST(IdleCheck, MissingRootIsNotIdle) {
    TempDir dir;
    // Even when the root's date is not to be examined, a root that does not exist must not pass as
    // idle.
    EXPECT_FALSE(IdleCheck::isIdle(dir / "gone", cutoff, 100, none, false));
    EXPECT_FALSE(IdleCheck::isIdle(dir / "gone", cutoff, 100, none, true));
    EXPECT_FALSE(IdleCheck::idleSize(dir / "gone", cutoff, 100));
}

TEST(IdleCheck, SizeCountsRegularFilesOnlyAndLinksAreNotFollowed) {
    TempDir dir;
    auto root = dir / "tree";
    oldTree(root);
    // A link to a folder full of new, big files: its own date counts, its target does not.
    writeFileOfSize(dir / "elsewhere/big", 200000);
    fs::create_directory_symlink(dir / "elsewhere", root / "link");
    // A new link carries the current time, which is after the cutoff, so its own date has to be
    // set back. Adding it also renewed the root's date.
    setModified(root / "link", old);
    setModified(root, old);
    // Only the three regular files add up. Folders and the link take part in the date check but
    // add no bytes.
    auto expected = allocated(root / "a") + allocated(root / "sub/b") + allocated(root / "sub/deeper/c");
    EXPECT_EQ(IdleCheck::idleSize(root, cutoff, 100), expected);
    EXPECT_TRUE(IdleCheck::isIdle(root, cutoff, 100, none, true));

    setModified(root / "link", later);
    EXPECT_FALSE(IdleCheck::idleSize(root, cutoff, 100));
    EXPECT_FALSE(IdleCheck::isIdle(root, cutoff, 100, none, true));
}

TEST(IdleCheck, UnreadableFolderMakesTheTreeBusy) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    auto root = dir / "tree";
    oldTree(root);
    fs::create_directory(root / "closed");
    writeFile(root / "closed/secret", "x");
    setModified(root / "closed/secret", old);
    ::chmod((root / "closed").c_str(), 0000);
    setModified(root / "closed", old);
    setModified(root, old);
    EXPECT_TRUE(IdleCheck::isIdle(root, cutoff, 100, none, true)); // root can open it

    // Each condition is checked inside the callback, because only the exit code comes back: 0 when
    // all three hold, 1 otherwise.
    auto status = exitCodeAsNobody([&] {
        bool idle = IdleCheck::isIdle(root, cutoff, 100, none, true);
        bool sized = IdleCheck::idleSize(root, cutoff, 100).has_value();
        // Skipping the folder by name avoids the error.
        bool skipping = IdleCheck::isIdle(root, cutoff, 100, {"closed"}, true);
        return !idle && !sized && skipping ? 0 : 1;
    });
    if (!status) {
        GTEST_SKIP() << "cannot drop privileges";
    }
    EXPECT_EQ(*status, 0);
}

TEST(IdleCheck, OnlyTheSizeStopsAtAMount) {
    TempDir dir;
    auto root = dir / "tree";
    oldTree(root);
    fs::create_directory(root / "mnt");
    // The callback runs with a temporary file system mounted on mnt. Its codes keep a wrong answer
    // (1) apart from a setup step that threw (2).
    auto status = exitCodeWithTmpfs({root / "mnt"}, "", [&] {
        try {
            // The file is large enough for its bytes to show in the sum if they were counted by
            // mistake, and its date is left new.
            writeFileOfSize(root / "mnt/inside", 100000);
            setModified(root / "mnt", old);
            setModified(root, old);
            // The idle answer looks inside the mounted volume and sees the new file there; the size neither
            // enters it nor counts its bytes.
            auto expected =
                allocated(root / "a") + allocated(root / "sub/b") + allocated(root / "sub/deeper/c");
            bool ok = !IdleCheck::isIdle(root, cutoff, 100, none, true) &&
                      IdleCheck::idleSize(root, cutoff, 100) == expected;
            // With the file inside now old as well, the tree turns idle, so that file alone had
            // made it busy before.
            setModified(root / "mnt/inside", old);
            setModified(root / "mnt", old);
            ok = ok && IdleCheck::isIdle(root, cutoff, 100, none, true);
            // The mount's own date is compared by both.
            setModified(root / "mnt", later);
            ok = ok && !IdleCheck::isIdle(root, cutoff, 100, none, true) &&
                 !IdleCheck::idleSize(root, cutoff, 100);
            return ok ? 0 : 1;
        } catch (...) {
            return 2;
        }
    });
    if (!status) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    EXPECT_EQ(*status, 0);
}
