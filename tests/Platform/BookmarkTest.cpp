/*
 * Checks the round trip from a path to stored bytes and back. bookmarkData records an item that
 * must exist, bookmarkPath reads the recorded path from the bytes alone, and resolveBookmarkData
 * also looks at what is there now: it gives the path with a stale flag, or nothing when the item
 * is gone or the bytes are no bookmark.
 */
#include "Platform/Bookmark.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Platform;
using namespace TestSupport;

TEST(Bookmark, ResolvesToItsFolderWhileItIsThere) {
    TempDir dir;
    std::filesystem::create_directories(dir / "chosen");
    auto data = bookmarkData(dir / "chosen");
    EXPECT_EQ(bookmarkPath(data), dir / "chosen");
    EXPECT_EQ(resolveBookmarkData(data), (ResolvedBookmark{dir / "chosen", false}));
}

TEST(Bookmark, RecordsAnAbsoluteStandardisedPath) {
    TempDir dir;
    std::filesystem::create_directories(dir / "a" / "b");
    std::string cwd = std::filesystem::current_path();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // x is never created, so the path has to be tidied as text before it is looked up:
    // "a/./x/../b/" becomes a/b below the working directory.
    auto data = bookmarkData("a/./x/../b/");
    // The working directory belongs to the whole process, so it goes back before anything is
    // compared.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(bookmarkPath(data), dir / "a" / "b");
}

TEST(Bookmark, ReplacedFolderIsStaleAndGoneFolderDoesNotResolve) {
    TempDir dir;
    std::filesystem::create_directories(dir / "chosen");
    auto data = bookmarkData(dir / "chosen");

    // Another folder now at the same path (the old one kept alive elsewhere, so its inode is not reused).
    std::filesystem::rename(dir / "chosen", dir / "old");
    std::filesystem::create_directories(dir / "chosen");
    EXPECT_EQ(resolveBookmarkData(data), (ResolvedBookmark{dir / "chosen", true}));
    EXPECT_EQ(resolveBookmarkData(bookmarkData(dir / "chosen")), (ResolvedBookmark{dir / "chosen", false}));

    std::filesystem::remove(dir / "chosen");
    // The first folder lives on as "old", but the bookmark does not follow it there.
    EXPECT_FALSE(resolveBookmarkData(data));
    // The recorded path stays readable.
    EXPECT_EQ(bookmarkPath(data), dir / "chosen");
}

TEST(Bookmark, MissingItemCannotBeBookmarked) {
    TempDir dir;
    EXPECT_THROW(bookmarkData(dir / "nothing"), BookmarkError);
}

TEST(Bookmark, DataThatIsNoBookmarkIsRefused) {
    TempDir dir;
    auto good = bookmarkData(dir.path());
    auto wrongVersion = good;
    wrongVersion[4] = 2;
    auto relative = BookmarkData(good.begin(), good.begin() + 21);
    relative.push_back('x');
    auto embeddedNul = good;
    embeddedNul.push_back(0);
    std::vector<BookmarkData> cases = {
        {},       {'s', 'w', 'b', 'm'}, BookmarkData(good.begin(), good.begin() + 21), wrongVersion,
        relative, embeddedNul,
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(bookmarkPath(cases[i])) << i;
        EXPECT_FALSE(resolveBookmarkData(cases[i])) << i;
    }
}
