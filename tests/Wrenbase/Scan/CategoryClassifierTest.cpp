/*
 * Checks how a path is given a category by comparing its components with a table of root folders,
 * and how the space left over is counted as system data. The classifier builds the table from the
 * home folder when constructed; classify then picks the matching root with the most components.
 * Roots and their split components are two parallel lists, so a test that replaces one replaces
 * the other as well. Most paths here need not exist, since matching works on the text of the path.
 */
#include "Wrenbase/Scan/CategoryClassifier.h"
#include "Platform/Trash.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

TEST(CategoryClassifier, BuildsTheRootTableUnderTheHome) {
    const fs::path home = "/Users/ann";
    CategoryClassifier classifier(home);
    // The comparison below includes the order, which is part of the behaviour: between equally
    // long matches the earlier root wins.
    const std::vector<CategoryRoot> expected = {
        {"/Applications", Category::apps},
        {home / "Applications", Category::apps},
        {home / "Library/Developer", Category::developer},
        {home / ".npm", Category::developer},
        {home / ".cache", Category::caches},
        {home / ".cargo", Category::developer},
        {home / ".rustup", Category::developer},
        {home / ".gradle", Category::developer},
        {home / ".m2", Category::developer},
        {home / "go/pkg", Category::developer},
        {home / ".pyenv", Category::developer},
        {home / ".nvm", Category::developer},
        {"/opt/homebrew", Category::developer},
        {"/usr/local", Category::developer},
        {home / "Pictures", Category::photos},
        {home / "Movies", Category::movies},
        {home / "Music", Category::music},
        {home / "Documents", Category::documents},
        {home / "Desktop", Category::documents},
        {home / "Downloads", Category::documents},
        {home / "Library/Caches", Category::caches},
        {home / "Library/Logs", Category::caches},
        {Platform::trashFolder(home), Category::trash},
        {home / ".var/app", Category::apps},
        {home / ".local/share/flatpak", Category::apps},
        {home / "snap", Category::apps},
        {home / "Videos", Category::movies},
        {home / "Templates", Category::documents},
        {home / "Public", Category::documents},
        {home / ".local/share/Steam", Category::apps},
    };
    EXPECT_EQ(classifier.home, home);
    EXPECT_EQ(classifier.roots, expected);
    ASSERT_EQ(classifier.rootComponents.size(), expected.size());
    // The leading slash is a component of its own, as when iterating over a path. Entry i must
    // belong to root i; index 9 is `go/pkg`, which splits into five components.
    EXPECT_EQ(classifier.rootComponents[0], (std::vector<std::string>{"/", "Applications"}));
    EXPECT_EQ(classifier.rootComponents[9], (std::vector<std::string>{"/", "Users", "ann", "go", "pkg"}));
}

TEST(CategoryClassifier, ClassifiesByLongestWholeComponentRoot) {
    const fs::path home = "/Users/ann";
    CategoryClassifier classifier(home);
    struct Case {
        fs::path path;
        std::optional<Category> category;
    };
    // Neither the home nor its Library folder is a root, so paths there without a closer root have
    // no category. Relative and empty paths cannot match, because each root starts with the "/"
    // component.
    const Case cases[] = {
        {"/Users/ann/Library/Caches/com.example.app/data", Category::caches},
        {"/Users/ann/Library/Developer/Xcode", Category::developer},
        {"/Users/ann/Library/Application Support/x", std::nullopt},
        {"/Applications/Safari.app", Category::apps},
        {"/usr/local/bin/tool", Category::developer},
        {Platform::trashFolder(home) / "a", Category::trash},
        {"/Users/ann/Downloads", Category::documents}, // a root itself
        {"/Users/ann/Downloads/", Category::documents},
        {"/Users/ann/library/caches/x", std::nullopt}, // case matters
        {"/Users/ann/Music2/song", std::nullopt},      // whole components only
        {"/Users/ann/Music/..", std::nullopt},         // the home itself after standardising
        {"/Users/ann/Music/../Movies/./clip.mov", Category::movies},
        {"/Users/ann/Library/Logs/../Caches/x", Category::caches},
        {"/Users/ann/Pictures/Caf\xff", Category::photos}, // bytes compare as they are
        // A Linux home.
        {"/Users/ann/.cache/mozilla/firefox", Category::caches},
        {"/Users/ann/.cache", Category::caches},
        {"/Users/ann/.var/app/org.gnome.Maps/cache", Category::apps},
        {"/Users/ann/.local/share/flatpak/app/x", Category::apps},
        {"/Users/ann/Videos/clip.webm", Category::movies},
        {"/Users/ann/.local/share/Trash/files/old.txt", Category::trash},
        {"/Users/ann/.local/share/Trash2/x", std::nullopt},
        {"/Users/ann/.config/Code/Cache", std::nullopt},
        {"/", std::nullopt},
        {"/Users", std::nullopt},
        {"relative/path", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifier.classify(c.path), c.category) << c.path;
    }
}

TEST(CategoryClassifier, NestedRootsPreferTheLongerAndTiesTheEarlier) {
    // This home lies below another root, /usr/local. For the music file both roots match, and
    // Music wins with six components against three; the notes match only /usr/local.
    CategoryClassifier classifier("/usr/local/home/ann");
    EXPECT_EQ(classifier.classify("/usr/local/home/ann/Music/a.mp3"), Category::music);
    EXPECT_EQ(classifier.classify("/usr/local/home/ann/notes"), Category::developer);
    EXPECT_EQ(classifier.classify("/usr/local/bin"), Category::developer);

    CategoryClassifier custom("/Users/ann");
    // Classifying uses the lists as they are at the time of the call, so both are replaced
    // together, index by index. "/x" is there twice with different categories to show that the
    // first one wins, and "/x/y" comes last to show that length counts before order.
    custom.roots = {{"/x", Category::apps}, {"/x", Category::music}, {"/x/y", Category::photos}};
    custom.rootComponents = {{"/", "x"}, {"/", "x"}, {"/", "x", "y"}};
    EXPECT_EQ(custom.classify("/x/z"), Category::apps);
    EXPECT_EQ(custom.classify("/x/y/z"), Category::photos);

    custom.roots.clear();
    custom.rootComponents.clear();
    EXPECT_EQ(custom.classify("/x/z"), std::nullopt);
}

TEST(CategoryClassifier, DoesNotFollowSymbolicLinks) {
    TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home / "Movies");
    fs::create_directory_symlink(home / "Movies", home / "clips");
    // Documents is never created, so this link has no target. A path through it still counts as
    // Movies, the folder it is written under.
    fs::create_directory_symlink(home / "Documents", home / "Movies/docs"); // dangling is fine too
    CategoryClassifier classifier(home);
    // Following the link would lead into Movies and give a category; the path as written lies
    // under no root.
    EXPECT_EQ(classifier.classify(home / "clips/a.mov"), std::nullopt);
    EXPECT_EQ(classifier.classify(home / "Movies/a.mov"), Category::movies);
    EXPECT_EQ(classifier.classify(home / "Movies/docs/x"), Category::movies);
}

TEST(CategoryClassifier, SystemDataBytes) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t total;
        std::int64_t available;
        std::map<Category, std::int64_t> categories;
        std::int64_t expected;
    };
    // The result is total minus available minus the categories, where an entry for system data
    // itself is left out: 500 - 100 - 150 - 50 = 200, with the 999 ignored. Results below zero
    // become 0. The last two rows would overflow 64 bits in plain arithmetic and must end at the
    // limit instead: the maximum for max - min, and 0 when two maximal categories are summed.
    const Case cases[] = {
        {500, 100, {{Category::apps, 150}, {Category::caches, 50}, {Category::systemData, 999}}, 200},
        {500, 600, {{Category::apps, 10}}, 0},
        {500, 100, {{Category::apps, 300}, {Category::trash, 200}}, 0},
        {500, 100, {}, 400},
        {500, 100, {{Category::apps, -50}}, 450},
        {max, min, {}, max},
        {max, 0, {{Category::apps, max}, {Category::music, max}}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CategoryClassifier::systemDataBytes(c.total, c.available, c.categories), c.expected)
            << c.total << " " << c.available;
    }
}

// The check of the whole root table relies on this equality, so it has to notice a difference in
// either field. Both fields can be changed after construction, and equality follows the new
// values.
TEST(CategoryRoot, ComparesBothFields) {
    EXPECT_EQ(CategoryRoot("/a", Category::apps), CategoryRoot("/a", Category::apps));
    EXPECT_FALSE(CategoryRoot("/a", Category::apps) == CategoryRoot("/a", Category::music));
    EXPECT_FALSE(CategoryRoot("/a", Category::apps) == CategoryRoot("/b", Category::apps));
    CategoryRoot root("/a", Category::apps);
    root.url = "/b";
    root.category = Category::trash;
    EXPECT_EQ(root, CategoryRoot("/b", Category::trash));
}
