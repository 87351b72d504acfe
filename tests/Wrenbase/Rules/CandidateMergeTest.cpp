/*
 * Checks the helpers that turn several rules' findings into one clean list: dropping repeats and
 * nested paths, two sort orders, and renewing file stamps. The merging and sorting tests use only
 * path text under a base folder that does not exist, so they need no files. The stamp test works
 * on real files in a temporary folder, because it depends on what the disk holds at the time of
 * the call.
 */
#include "Wrenbase/Rules/CandidateMerge.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// Paths below a folder that does not exist, so that resolving links leaves them as written.
const fs::path base = "/nonexistent-spacewren-merge";

CleanupCandidate at(const std::string& relative, std::int64_t bytes = 1,
                    CleanupKind kind = CleanupKind::appCaches) {
    return CleanupCandidate(base / relative, bytes, kind, RebuildCost::automatic);
}

std::vector<std::string> relativePaths(const std::vector<CleanupCandidate>& candidates) {
    std::vector<std::string> paths;
    for (const auto& candidate : candidates) {
        // Works on the path text alone and never asks the disk, which suits paths that do not
        // exist.
        paths.push_back(candidate.url.lexically_relative(base).native());
    }
    return paths;
}

using Paths = std::vector<std::string>;

} // namespace

TEST(CandidateMerge, DropsRepeatedAndNestedCandidates) {
    struct Case {
        const char* name;
        Paths merged;
        Paths kept;
    };
    // In a plain text sort "a/b c" falls between "a/b" and "a/b/c", because a space (0x20) is
    // lower than a slash (0x2F). A check of direct neighbours alone would therefore miss that
    // "a/b/c" lies inside "a/b".
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a repeated id keeps the first", {"a/b", "x", "a/b"}, {"a/b", "x"}},
        {"inside an outer one that comes later", {"a/b/c", "z", "a/b"}, {"z", "a/b"}},
        {"components are compared whole", {"a/b", "a/bc"}, {"a/b", "a/bc"}},
        {"a child is dropped", {"a/b", "a/b/c"}, {"a/b"}},
        {"a whole chain falls to its top", {"a/b/c/d", "a/b/c", "a/b"}, {"a/b"}},
        {"a name with a space sorts between", {"a/b c", "a/b/c", "a/b"}, {"a/b c", "a/b"}},
        {"letter case makes two ids", {"a/Cache", "a/cache", "a/cache/x"}, {"a/Cache", "a/cache"}},
        {"siblings of a dropped child stay", {"p/q", "p/q/r", "p/s", "p/s/t/u"}, {"p/q", "p/s"}},
    };
    for (const auto& c : cases) {
        std::vector<CleanupCandidate> merged;
        for (const auto& path : c.merged) {
            merged.push_back(at(path));
        }
        EXPECT_EQ(relativePaths(CandidateMerge::deduplicated(merged)), c.kept) << c.name;
    }
}

TEST(CandidateMerge, TheFirstOccurrenceKeepsAllItsFields) {
    std::vector<CleanupCandidate> merged = {at("a", 100, CleanupKind::appCaches), at("b", 5),
                                            at("a", 999, CleanupKind::appLeftovers)};
    auto kept = CandidateMerge::deduplicated(merged);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], merged[0]);
    EXPECT_EQ(kept[1], merged[1]);
}

TEST(CandidateMerge, TheRootFolderHoldsEverything) {
    // The root already ends in a slash, so a prefix test that adds one would look for "//" and
    // find nothing inside it.
    std::vector<CleanupCandidate> merged = {
        at("a"), CleanupCandidate("/", 1, CleanupKind::trash, RebuildCost::irreversible)};
    auto kept = CandidateMerge::deduplicated(merged);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, "/");
}

TEST(CandidateMerge, Orders) {
    const std::string decomposed = "e\xCC\x81"; // e + combining acute: canonically é (U+00E9, after "f")
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::int64_t>> input;
        Paths bySizeThenPath;
        Paths bySize;
    };
    // With equal sizes, sortBySize has to leave c, a, b in input order, so it must be stable,
    // while sortBySizeThenPath gives a, b, c.
    const Case cases[] = {
        {"larger first", {{"s", 10}, {"l", 30}, {"m", 20}}, {"l", "m", "s"}, {"l", "m", "s"}},
        {"equal sizes", {{"c", 5}, {"a", 5}, {"b", 5}}, {"a", "b", "c"}, {"c", "a", "b"}},
        {"canonically equivalent texts sort as composed",
         {{decomposed, 5}, {"f", 5}},
         {"f", decomposed},
         {decomposed, "f"}},
    };
    for (const auto& c : cases) {
        std::vector<CleanupCandidate> list;
        for (const auto& [path, bytes] : c.input) {
            list.push_back(at(path, bytes));
        }
        auto sizeThenPath = list;
        CandidateMerge::sortBySizeThenPath(sizeThenPath);
        EXPECT_EQ(relativePaths(sizeThenPath), c.bySizeThenPath) << c.name;
        auto sizeOnly = list;
        CandidateMerge::sortBySize(sizeOnly);
        EXPECT_EQ(relativePaths(sizeOnly), c.bySize) << c.name;
    }
}

TEST(CandidateMerge, RestampReadsEveryStampAfresh) {
    TempDir dir;
    writeFile(dir / "kept.txt", "x");
    writeFile(dir / "gone.txt", "x");
    const FileStamp stale{std::uint64_t{1}, dateFromTimespec(1, 0)};
    std::vector<CleanupCandidate> candidates = {
        CleanupCandidate(dir / "kept.txt", 1, CleanupKind::logs, RebuildCost::automatic),
        CleanupCandidate(dir / "gone.txt", 1, CleanupKind::logs, RebuildCost::automatic),
    };
    // Both candidates start with an outdated stamp, so the test shows that restamp replaces one
    // and clears the other.
    for (auto& candidate : candidates) {
        candidate.stamp = stale;
    }
    fs::remove(dir / "gone.txt"); // deleted between its sizing and the stamp
    CandidateMerge::restamp(candidates);
    // Checked first because an empty stamp would also differ from the stale one below.
    ASSERT_TRUE(candidates[0].stamp.has_value());
    EXPECT_EQ(candidates[0].stamp, FileStamp::read(dir / "kept.txt"));
    EXPECT_NE(candidates[0].stamp, stale);
    EXPECT_FALSE(candidates[1].stamp.has_value());
}
