/*
 * Exercises a stored list of folder bookmarks against real folders and a real settings file. The
 * fixture points XDG_CONFIG_HOME into its temporary folder, the tests change the list through
 * `store`, and they then read the same settings back through a separate `UserDefaults` to see what
 * was actually recorded. That second view matters because resolving and storing differ: a folder
 * that has gone is missing from the resolved list but keeps its stored bookmark.
 */
#include "Wrenbase/Removal/BookmarkStore.h"
#include "Platform/Bookmark.h"
#include "Platform/UserDefaults.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace Wrenbase;
using namespace TestSupport;
using Platform::UserDefaults;
using Paths = std::vector<std::filesystem::path>;

namespace {

// Every test gets its own settings folder through XDG_CONFIG_HOME, never the real one.
class BookmarkStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            oldConfig_ = old;
        }
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    void TearDown() override {
        // An absent old value means the variable was not set, so it is removed rather than set to
        // something.
        oldConfig_ ? ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    }

    std::filesystem::path folder(const std::string& name) {
        std::filesystem::create_directories(dir / name);
        return dir / name;
    }
    UserDefaults standard() { return UserDefaults::standard(dir / "config" / "spacewren"); }
    // The paths recorded in the stored list, in order.
    Paths stored(const UserDefaults& defaults, const std::string& key = "folders") {
        Paths paths;
        // A missing list reads as empty, but each value is dereferenced as data, so this suits
        // only lists of bookmarks.
        for (const auto& value : defaults.list(key).value_or(UserDefaults::List{})) {
            paths.push_back(Platform::bookmarkPath(*value.as<UserDefaults::Data>()).value());
        }
        return paths;
    }

    TempDir dir;
    // Built with the fixture, before `SetUp` sets the variable, so the store has to find its
    // settings when it is used and not when it is constructed.
    BookmarkStore store{"folders", std::nullopt};

  private:
    std::optional<std::string> oldConfig_;
};

// The inode tells whether a path still names the same file: a save that puts a new file in place
// changes it. Absent when the path cannot be read.
std::optional<ino_t> inodeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_ino;
}

} // namespace

TEST_F(BookmarkStoreTest, AddingTheSameFolderAgainMovesItToTheEnd) {
    auto a = folder("a");
    auto b = folder("b");
    store.add(a);
    store.add(b);
    // Folder "x" does not exist, so the path must be normalised as text before it is looked up;
    // only then does it match the stored `a`, which moves behind `b` instead of appearing twice.
    store.add(dir / "x" / ".." / "a" / "");
    EXPECT_EQ(stored(standard()), (Paths{b, a}));
    EXPECT_EQ(store.resolve(), (Paths{b, a}));
}

TEST_F(BookmarkStoreTest, MissingFolderCannotBeAddedAndNothingIsStored) {
    EXPECT_THROW(store.add(dir / "nothing"), Platform::BookmarkError);
    EXPECT_FALSE(standard().object("folders"));
}

TEST_F(BookmarkStoreTest, DeletedFolderStaysStoredUntilRemovedByItsRecordedPath) {
    auto a = folder("a");
    auto b = folder("b");
    store.add(a);
    store.add(b);
    std::filesystem::remove(a);

    // Resolving leaves out the folder that is gone but does not prune its bookmark.
    EXPECT_EQ(store.resolve(), (Paths{b}));
    EXPECT_EQ(stored(standard()), (Paths{a, b}));

    // Adding another folder keeps the unresolvable bookmark beside it.
    auto c = folder("c");
    store.add(c);
    EXPECT_EQ(stored(standard()), (Paths{a, b, c}));

    // There is no folder left to compare with, so the entry has to be found by the path inside its
    // bookmark.
    store.remove(a);
    EXPECT_EQ(stored(standard()), (Paths{b, c}));
    store.remove(c);
    EXPECT_EQ(stored(standard()), (Paths{b}));
    EXPECT_EQ(store.resolve(), (Paths{b}));
}

TEST_F(BookmarkStoreTest, StaleBookmarkIsRefreshedAndAnUnchangedListIsNotRewritten) {
    auto a = folder("a");
    auto b = folder("b");
    store.add(a);
    store.add(b);
    auto before = standard().list("folders").value();

    // Nothing stale: the settings file is not written again.
    auto settings = dir / "config" / "spacewren" / "settings.json";
    auto fileBefore = inodeOf(settings);
    EXPECT_EQ(store.resolve(), (Paths{a, b}));
    EXPECT_EQ(inodeOf(settings), fileBefore);

    // Another folder now stands at a's path.
    std::filesystem::rename(a, dir / "old-a");
    folder("a");
    // The recorded path wins over the moved folder: the answer is `a`, not "old-a". The same call
    // writes the fresh bookmark, and the entry for `b` must stay identical.
    EXPECT_EQ(store.resolve(), (Paths{a, b}));
    auto after = standard().list("folders").value();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    auto refreshed = Platform::resolveBookmarkData(*after[0].as<UserDefaults::Data>());
    ASSERT_TRUE(refreshed);
    EXPECT_FALSE(refreshed->stale);
}

TEST_F(BookmarkStoreTest, StoredValueThatIsNotAListOfDataCountsAsEmpty) {
    // The second value mixes a valid bookmark with a number; one wrong element discards the whole
    // list, so the later add leaves only `a`.
    std::vector<UserDefaults::Value> values = {
        UserDefaults::Value("a text"),
        UserDefaults::Value(UserDefaults::List{UserDefaults::Value(Platform::bookmarkData(dir.path())),
                                               UserDefaults::Value(3)}),
        UserDefaults::Value(UserDefaults::Map{}),
    };
    auto a = folder("a");
    for (const auto& value : values) {
        ASSERT_TRUE(standard().set("folders", value));
        EXPECT_TRUE(store.resolve().empty());
        store.add(a);
        EXPECT_EQ(stored(standard()), (Paths{a}));
    }
}

TEST_F(BookmarkStoreTest, SuiteThatCannotBeOpenedFallsBackToTheStandardDefaults) {
    auto a = folder("a");
    for (const char* suite : {"", "settings", "a/b"}) {
        BookmarkStore{"k", std::string(suite)}.add(a);
        EXPECT_EQ(stored(standard(), "k"), (Paths{a})) << suite;
        // Clears the key so that the next suite name cannot pass on this round's value.
        ASSERT_TRUE(standard().remove("k"));
    }
    // A usable suite name keeps its list apart: the key appears in that suite and not in the
    // standard settings.
    BookmarkStore{"k", "demo"}.add(a);
    EXPECT_FALSE(standard().object("k"));
    auto demo = UserDefaults::suite("demo", dir / "config" / "spacewren");
    ASSERT_TRUE(demo);
    EXPECT_EQ(stored(*demo, "k"), (Paths{a}));
}
