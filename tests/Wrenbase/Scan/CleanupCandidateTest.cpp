/*
 * Checks the identity, defaults and equality of cleanup candidates, together with the raw texts
 * and small calculations of the value types around them. A candidate keeps the path it was given
 * and derives from it a resolved id, so that different spellings of one place can share an id.
 */
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Support/TempDir.h"
#include "Wrenbase/Scan/ScanEvent.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace Wrenbase;
using TestSupport::TempDir;

TEST(CleanupCandidate, IdIsStandardisedAndResolvedWhileUrlStaysAsGiven) {
    TempDir dir;
    std::filesystem::create_directories(dir / "real/inner");
    std::filesystem::create_symlink(dir / "real", dir / "link");
    // The temporary folder may itself lie behind a symbolic link, so the expected ids start from
    // its resolved path.
    auto real = std::filesystem::canonical(dir.path());

    // "x" is never created: "x/.." has to drop out as text, while "link" is replaced by its target
    // "real".
    CleanupCandidate viaLink(dir / "link/./x/../inner", 10, CleanupKind::logs, RebuildCost::automatic);
    EXPECT_EQ(viaLink.id, (real / "real/inner").native());
    EXPECT_EQ(viaLink.url, dir / "link/./x/../inner");

    // A missing tail stays as written after the resolved part.
    CleanupCandidate missing(dir / "link/gone/deeper", 0, CleanupKind::logs, RebuildCost::automatic);
    EXPECT_EQ(missing.id, (real / "real/gone/deeper").native());
}

TEST(CleanupCandidate, FreshCandidateHasNoStampChangeOrIdle) {
    CleanupCandidate c("/tmp/x", 1, CleanupKind::tempFiles, RebuildCost::irreversible);
    EXPECT_FALSE(c.stamp);
    EXPECT_FALSE(c.newestChange);
    EXPECT_FALSE(c.minimumIdle);
}

TEST(CleanupCandidate, EqualityAndHashCoverEveryField) {
    CleanupCandidate a("/tmp/same", 1, CleanupKind::logs, RebuildCost::automatic);
    CleanupCandidate b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<CleanupCandidate>{}(a), std::hash<CleanupCandidate>{}(b));

    // The path and therefore the id stay the same in each variation below, so equality cannot rest
    // on the id alone.
    b.bytes = 2;
    EXPECT_NE(a, b);
    std::unordered_set<CleanupCandidate> set{a, b};
    EXPECT_EQ(set.size(), 2u);

    CleanupCandidate c = a;
    c.stamp = FileStamp{7, std::nullopt};
    EXPECT_NE(a, c);
    CleanupCandidate d = a;
    d.companions.push_back("/tmp/other");
    EXPECT_NE(a, d);
}

TEST(ValueTypes, RawTextsAndCaseLists) {
    EXPECT_EQ(allCategories.size(), 9u);
    EXPECT_EQ(allCleanupKinds.size(), 11u);
    EXPECT_EQ(allCategories.front(), Category::apps);
    EXPECT_EQ(allCategories.back(), Category::trash);
    EXPECT_EQ(categoryFromRaw("systemData"), Category::systemData);
    EXPECT_EQ(categoryFromRaw("system Data"), std::nullopt);
    EXPECT_EQ(categoryFromRaw("SystemData"), std::nullopt);
    // Each raw text must lead back to its own kind, which also rules out two kinds sharing one
    // text.
    for (auto kind : allCleanupKinds) {
        EXPECT_EQ(cleanupKindFromRaw(toRaw(kind)), kind);
    }
    EXPECT_EQ(rebuildCostFromRaw("slowerNextBuild"), RebuildCost::slowerNextBuild);
    EXPECT_EQ(rebuildCostFromRaw("Automatic"), std::nullopt);
    EXPECT_EQ(localizedName(Category::systemData), "System data");
    EXPECT_EQ(localizedName(Category::trash), "Trash");
}

TEST(ValueTypes, UsedBytesNeverNegative) {
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. In the second row 100 - 140 would be -40 and is raised to 0.
    EXPECT_EQ((VolumeUsage{100, 40}.usedBytes()), 60);
    EXPECT_EQ((VolumeUsage{100, 140}.usedBytes()), 0);
}
