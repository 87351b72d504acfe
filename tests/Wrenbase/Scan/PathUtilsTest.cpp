/*
 * Runs PathUtils over literal tables and over real folder trees that the tests build in a TempDir.
 * Canonical forms are compared as component lists that begin with "/": links in the existing part
 * are resolved, and names are composed and lower-cased. expected() builds the same kind of list
 * from a prefix that is already resolved. The containment tests rest on that form, once with
 * component lists given directly and once with paths that must first go through the disk. The last
 * test needs an ordinary user for its permission bits to count, so it does its work in a child
 * process.
 */
#include "Wrenbase/Scan/PathUtils.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

using Components = std::vector<std::string>;

// The expected canonical form of `realPrefix` (already resolved) followed by `tail`, folded.
Components expected(const fs::path& realPrefix, const Components& tail) {
    // The root is added once here and skipped in the loop, because iterating an absolute path
    // yields "/" as its first element. A prefix /tmp/X with the tail {"real"} gives {"/", "tmp",
    // "x", "real"}.
    Components out{"/"};
    for (const auto& part : realPrefix) {
        if (part != "/") {
            out.push_back(PathUtils::foldedName(part.native()));
        }
    }
    // The tail is copied as it stands, so callers must pass parts that are already composed and
    // lower-cased.
    for (const auto& part : tail) {
        out.push_back(part);
    }
    return out;
}

} // namespace

TEST(PathUtilsFoldedName, ComposesThenLowerCases) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Results are compared byte for byte. Case folding would turn ß into "ss", and a rule for the
    // end of a word would turn the last Σ into ς; neither may happen. U+0130 grows into two code
    // points, i and U+0307, which have no composed form and so stay apart.
    const Case cases[] = {
        {"Library", "library"},
        {"CAFÉ", "café"},
        {"Cafe\u0301", "café"}, // decomposed accent composes
        {"A\u030Angstr\u00D6m", "ångström"},
        {"Straße", "straße"},  // lower-casing, not case folding
        {"ΣΑΣ", "σασ"},        // independent of position in the word
        {"\u0130", "i\u0307"}, // full mapping of dotted capital I
        {"", ""},
        // Not UTF-8: bytes kept, ASCII letters folded.
        {"Ab\xff", "ab\xff"},
        {"\xed\xa0\x80X", "\xed\xa0\x80x"}, // encoded surrogate
        {"\xc3", "\xc3"},                   // truncated sequence
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathUtils::foldedName(c.text), c.expected) << c.text;
    }
}

TEST(PathUtilsCanonical, ResolvesLinksOfTheExistingPartAndKeepsTheMissingTail) {
    TempDir dir;
    // The temporary folder may itself be reached through a link, so the expected prefix is
    // resolved before any comparison.
    fs::path real = fs::canonical(dir.path());
    fs::create_directories(dir / "Real/Sub");
    fs::create_directory_symlink(dir / "Real", dir / "link");
    // None of these three links can be resolved: one names a target that does not exist, the other
    // two point at each other. Creating a link does not check its target, so loopA can be made
    // before loopB.
    fs::create_symlink(dir / "nowhere", dir / "Dangling");
    fs::create_symlink(dir / "loopB", dir / "loopA");
    fs::create_symlink(dir / "loopA", dir / "loopB");

    struct Case {
        fs::path input;
        Components expectedComponents;
    };
    // In link/Sub/X the link resolves to Real, Sub exists, and X is kept as the missing tail. In
    // Real/Missing/./Other/../Last the existing part ends at Real, and the dots in the rest cancel
    // out to Missing/Last. A link that cannot be resolved is treated like a missing name and keeps
    // its own name. link/../Real gives the same answer whether ".." is applied to the link or to
    // its target, since both lie directly in dir.
    const Case cases[] = {
        {dir / "Real/Sub", expected(real, {"real", "sub"})},
        {dir / "link/Sub/X", expected(real, {"real", "sub", "x"})},
        {dir / "Real/Missing/./Other/../Last", expected(real, {"real", "missing", "last"})},
        {dir / "REAL/SUB", expected(real, {"real", "sub"})}, // missing as written (case-sensitive fs)
        {dir / "Dangling/x", expected(real, {"dangling", "x"})},
        {dir / "loopA/x", expected(real, {"loopa", "x"})},
        {dir / "link/../Real", expected(real, {"real"})},
        {dir.path() / "Caf\u00E9" / "Ab\xff", expected(real, {"café", "ab\xff"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathUtils::canonicalComponents(c.input), c.expectedComponents) << c.input;
    }
}

TEST(PathUtilsCanonical, EquatesCaseAndCompositionVariants) {
    TempDir dir;
    // Only the decomposed spelling exists on disk. On a case-sensitive volume the second path is
    // therefore missing from this folder on, yet both must end in "café", "doc.txt".
    fs::create_directory(dir / "Cafe\u0301");
    EXPECT_EQ(PathUtils::canonicalComponents(dir / "Cafe\u0301/Doc.TXT"),
              PathUtils::canonicalComponents(dir / "CAF\u00C9/doc.txt"));
}

TEST(PathUtilsCanonical, EdgeInputs) {
    // An empty path has no components at all, not even the root, which keeps it apart from "/".
    EXPECT_TRUE(PathUtils::canonicalComponents(fs::path()).empty());
    EXPECT_EQ(PathUtils::canonicalComponents("/"), Components{"/"});
    EXPECT_EQ(PathUtils::canonicalComponents("///"), Components{"/"});
    // A relative path is taken from the current folder, even when nothing of that name exists
    // there.
    EXPECT_EQ(PathUtils::canonicalComponents("relative-missing-name"),
              PathUtils::canonicalComponents(fs::current_path() / "relative-missing-name"));
}

TEST(PathUtilsIsInside, ComponentForm) {
    struct Case {
        Components item;
        Components base;
        bool allowEqual;
        bool inside;
    };
    const Components library{"/", "users", "ann", "library"};
    // Whole components are compared, not text: "librarything" begins with "library" but is another
    // folder. Equal lists count as inside only with allowEqual. An empty base contains nothing,
    // not even an empty item with allowEqual set.
    const Case cases[] = {
        {{"/", "users", "ann", "library", "caches"}, library, false, true},
        {{"/", "users", "ann", "librarything"}, library, false, false},
        {{"/", "users", "ann", "lib"}, {"/", "users", "ann", "li"}, false, false},
        {library, library, false, false},
        {library, library, true, true},
        {{"/", "users"}, library, true, false},
        {library, {}, true, false},
        {{}, {}, true, false},
        {{"/", "users", "bob", "library", "x"}, library, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathUtils::isInside(c.item, c.base, c.allowEqual), c.inside)
            << ::testing::PrintToString(c.item) << " in " << ::testing::PrintToString(c.base);
    }
}

TEST(PathUtilsIsInside, URLFormCanonicalisesBothSides) {
    TempDir dir;
    fs::create_directories(dir / "Users/Ann/Library/Caches");
    fs::create_directory(dir / "Users/Ann/LibraryThing");
    fs::create_directory_symlink(dir / "Users/Ann", dir / "home");

    // The link may stand on either side. home/Library/Caches becomes users/ann/library/caches
    // below the temporary folder, and home/library in the next check folds to the same base
    // although it is written in lower case.
    EXPECT_TRUE(PathUtils::isInside(dir / "home/Library/Caches", dir / "Users/Ann/Library", false));
    EXPECT_TRUE(PathUtils::isInside(dir / "Users/Ann/Library/Caches", dir / "home/library", false));
    EXPECT_TRUE(PathUtils::isInside(dir / "home/Library/missing/deeper", dir / "Users/Ann/Library", false));
    EXPECT_FALSE(PathUtils::isInside(dir / "Users/Ann/LibraryThing", dir / "Users/Ann/Library", false));
    EXPECT_FALSE(PathUtils::isInside(dir / "home/Library", dir / "Users/Ann/Library", false));
    // The slash at the end of the base must not add an empty component, or the two sides would no
    // longer be equal.
    EXPECT_TRUE(PathUtils::isInside(dir / "home/Library", dir / "Users/Ann/Library/", true));
    // Library/.. is Ann, the parent of the base, so it lies outside even where equality is
    // allowed. Comparing the unresolved text would find the base at its start.
    EXPECT_FALSE(PathUtils::isInside(dir / "Users/Ann/Library/..", dir / "Users/Ann/Library", true));
}

TEST(PathUtilsNames, MatchesDottedPrefix) {
    struct Case {
        const char* name;
        const char* prefix;
        bool matches;
    };
    // A name matches when it equals the prefix or goes on with a dot right after it, and case
    // counts. "com.google." passes because the dot is there, even with nothing behind it. An empty
    // prefix therefore matches the empty name but not "a".
    const Case cases[] = {
        {"com.google.Chrome", "com.google", true},
        {"com.google.Chrome", "com.google.Chrome", true},
        {"com.google.Chrome", "com.google.Chrome.beta", false},
        {"com.google.Chrome", "com.goo", false},
        {"com.googlex", "com.google", false},
        {"Com.google.x", "com.google", false},
        {"com.google.", "com.google", true},
        {"", "", true},
        {"a", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathUtils::matchesDottedPrefix(c.name, c.prefix), c.matches) << c.name << " / " << c.prefix;
    }
}

TEST(PathUtilsNames, LooksLikeBundleID) {
    struct Case {
        const char* text;
        bool bundleID;
    };
    // A bundle ID needs at least three parts between dots, none of them empty, made of ASCII
    // letters, digits and hyphens. "a..c" splits into three parts but the middle one is empty;
    // "1.2.3" shows that no letter is required.
    const Case cases[] = {
        {"a.b.c", true},
        {"a.b", false},
        {"a.b.c-d", true},
        {"a.b.c_d", false},
        {"a..c", false},
        {"1.2.3", true},
        {"com.apple.Safari", true},
        {"com.google.Chrome.canary", true},
        {"company.thebrowser.Browser", true},
        {"Google", false},
        {"com.google", false},
        {".com.apple", false},
        {"com..apple", false},
        {"com.apple.", false},
        {"com.my app.x", false},
        {"com.my_app.x", false},
        {"com.apple.\u00FC", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathUtils::looksLikeBundleID(c.text), c.bundleID) << c.text;
    }
}

TEST(PathUtilsChildren, ListsOnlyRealSubfolders) {
    TempDir dir;
    fs::path folder = dir / "folder";
    // Writing this file also has to create the folder itself, since create_directory below makes
    // only the last level of a path.
    writeFile(folder / "file.txt", "x");
    fs::create_directory(folder / "Sub");
    fs::create_directory(folder / ".hidden");
    fs::create_directories(folder / "Safari.app/Contents");
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", folder / "linkToFolder");
    fs::create_symlink(folder / "file.txt", folder / "linkToFile");
    fs::create_directory(folder / "Na\xffme");

    // The order of a directory listing is not fixed, so both lists are sorted before comparing.
    // Hidden folders, bundles and names that are not UTF-8 are listed; links are left out, even
    // the one that leads to a folder.
    std::vector<fs::path> children = PathUtils::childrenWithKeys(folder);
    std::sort(children.begin(), children.end());
    std::vector<fs::path> wanted{folder / ".hidden", folder / "Na\xffme", folder / "Safari.app",
                                 folder / "Sub"};
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(children, wanted);

    // A missing folder, a plain file and an empty path all give an empty list instead of an
    // exception.
    EXPECT_TRUE(PathUtils::childrenWithKeys(dir / "missing").empty());
    EXPECT_TRUE(PathUtils::childrenWithKeys(folder / "file.txt").empty());
    EXPECT_TRUE(PathUtils::childrenWithKeys(fs::path()).empty());
}

TEST(PathUtilsChildren, UnreadableFolderIsEmpty) {
    TempDir dir;
    // Both folders hold one Sub, so an empty answer for the locked one can come only from the
    // refused listing.
    fs::create_directories(dir / "readable/Sub");
    fs::create_directories(dir / "locked/Sub");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "readable").c_str(), 0755);
    ::chmod((dir / "locked").c_str(), 0311); // searchable but not listable by others

    // As an unprivileged user: 1 = readable listed, 2 = locked listed empty; exit 3 means both as expected.
    auto status = exitCodeAsNobody([&] {
        // The two checks set separate bits, so a wrong exit code tells which one failed: 2 means
        // that the readable folder did not list exactly one child.
        int result = 0;
        if (PathUtils::childrenWithKeys(dir / "readable").size() == 1) {
            result |= 1;
        }
        if (PathUtils::childrenWithKeys(dir / "locked").empty()) {
            result |= 2;
        }
        return result;
    });
    // Without an ordinary user the check would prove nothing, because root may list a folder
    // whatever its permission bits say.
    if (!status) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    EXPECT_EQ(*status, 3);
}
