#include "Wrenbase/Rules/GitIndex.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include "Platform/FileRead.h"

#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

std::string bigEndian(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 3; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

std::string header(std::uint32_t version, std::uint32_t count) {
    return "DIRC" + bigEndian(version) + bigEndian(count);
}

// The fixed part of an entry: 60 bytes of stat data and object name, then the flags.
std::string fixedPart(bool extended = false) {
    std::string bytes(62, '\0');
    if (extended) {
        bytes[60] = 0x40;
    }
    return bytes;
}

} // namespace

TEST(GitIndex, ReadsWhatGitWritesInEveryVersion) {
    TempDir dir;
    auto repo = dir / "repo";
    std::string longName(200, 'a'); // longer than 127: a two-byte strip count
    const std::vector<std::string> files = {
        "a.txt", "dir/b.txt", "dir/sub/c.txt", "long/" + longName + "/x", "long/" + longName + "y/z", "z"};
    for (const auto& file : files) {
        writeFile(repo / file, "x");
    }
    writeFile(repo / "intent.txt", "x");
    git(dir, repo, "init -q");
    git(dir, repo, "add a.txt dir long z");

    struct Case {
        const char* setup;
        std::uint32_t version;
        bool intent;
    };
    const Case cases[] = {
        {"update-index --index-version 2", 2, false},
        {"add -N intent.txt", 3, true}, // an intent-to-add entry needs extended flags
        {"update-index --index-version 4", 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        git(dir, repo, c.setup);
        auto bytes = Platform::readRegularFile(repo / ".git/index", 1 << 20);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->substr(4, 4), bigEndian(c.version));
        auto expected = files;
        if (c.intent) {
            expected.push_back("intent.txt");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(GitIndex::trackedPaths(*bytes), expected);
    }
}

TEST(GitIndex, EntryLayouts) {
    // Version 2: the path is padded with one to eight NULs to a multiple of eight.
    std::string v2 = header(2, 2) + fixedPart() + "abcdefgh" + std::string(2, '\0') + fixedPart() + "ab" +
                     std::string(8, '\0') + "trailing extension data";
    EXPECT_EQ(GitIndex::trackedPaths(v2), (std::vector<std::string>{"abcdefgh", "ab"}));
    // Version 3: extended flags add two bytes before the path (version 2 ignores the bit).
    std::string v3 = header(3, 2) + fixedPart(true) + "ex" + "ab" + std::string(6, '\0') + fixedPart() +
                     "cd" + std::string(8, '\0');
    EXPECT_EQ(GitIndex::trackedPaths(v3), (std::vector<std::string>{"ab", "cd"}));
    // Version 4: strip counts, no padding; 0x80 0x01 encodes (0 + 1) * 128 + 1 = 129.
    std::string long130(130, 'p');
    std::string v4 = header(4, 3) + fixedPart() + '\0' + long130 + '\0' + fixedPart() + "\x80\x01" + "q" +
                     '\0' + fixedPart(true) + "xx" + '\x01' + "r" + '\0';
    EXPECT_EQ(GitIndex::trackedPaths(v4), (std::vector<std::string>{long130, "pq", "pr"}));
    EXPECT_EQ(GitIndex::trackedPaths(header(2, 0)), std::vector<std::string>{});
}

TEST(GitIndex, MalformedIndexesGiveNothing) {
    const std::string cases[] = {
        "",
        std::string("DIRC\0\0\0\x02\0\0\0", 11), // 11 bytes
        header(2, 0).replace(0, 4, "DIRD"),      // signature
        header(1, 0),
        header(5, 0),                                            // versions
        header(2, 1) + std::string(61, '\0'),                    // entry shorter than its fixed part
        header(2, 1) + fixedPart() + "no-nul",                   // path without its NUL
        header(2, 2) + fixedPart() + "a" + std::string(7, '\0'), // fewer entries than counted
        header(4, 1) + fixedPart() + '\x01' + "a" + '\0',        // strips more than the previous path
        header(4, 1) + fixedPart() + "\x80",                     // strip count runs past the end
        header(4, 1) + fixedPart() + std::string(8, '\xFF') + '\x01' + "a" +
            '\0',                       // strip count beyond 2^48 - 1
        header(3, 1) + fixedPart(true), // extended flags run past the end
    };
    for (const auto& bytes : cases) {
        EXPECT_FALSE(GitIndex::trackedPaths(bytes)) << ::testing::PrintToString(bytes);
    }
}

TEST(GitIndex, ExpandedPathsAreBoundedByTheLimit) {
    // Version 4: a first path of 4,000 bytes, then entries that keep all of it and add one byte. A 1 MiB file
    // built this way stands for gigabytes of paths.
    constexpr std::size_t entries = 1000;
    std::string bytes = header(4, entries) + fixedPart() + '\0' + std::string(4000, 'p') + '\0';
    for (std::size_t i = 1; i < entries; ++i) {
        bytes += fixedPart() + '\0' + "q" + '\0';
    }
    // Expanded: 4,001 + 4,002 + … bytes, one more per entry for its end.
    std::size_t expanded = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        expanded += 4000 + i + 1;
    }
    auto whole = GitIndex::trackedPaths(bytes, expanded);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), entries);
    EXPECT_EQ(whole->back().size(), 4000 + entries - 1);
    EXPECT_FALSE(GitIndex::trackedPaths(bytes, expanded - 1));
    // Versions 2 and 3 count the same way: each path and its end.
    std::string v2 = header(2, 2) + fixedPart() + "abcdefgh" + std::string(2, '\0') + fixedPart() + "ab" +
                     std::string(6, '\0');
    EXPECT_TRUE(GitIndex::trackedPaths(v2, 12));
    EXPECT_FALSE(GitIndex::trackedPaths(v2, 11));
    // By default the bound follows the file's size: a few times the file, never past the ceiling.
    EXPECT_FALSE(GitIndex::trackedPaths(bytes));
    EXPECT_EQ(GitIndex::expansionLimit(bytes.size()), bytes.size() * 4 + 64 * 1024);
    EXPECT_LT(GitIndex::expansionLimit(bytes.size()), expanded);
    EXPECT_EQ(GitIndex::expansionLimit(GitIndex::sizeLimit), GitIndex::expansionCeiling);
    EXPECT_EQ(GitIndex::expansionLimit(std::size_t{1} << 40), GitIndex::expansionCeiling);
    EXPECT_LE(GitIndex::sizeLimit, std::size_t{64} * 1024 * 1024);
}

TEST(GitIndex, ARealSizedIndexFitsItsOwnBound) {
    // Version 4 at its most compact for real trees: 20,000 entries of deep paths sharing most of their
    // prefix.
    constexpr std::size_t entries = 20000;
    std::string bytes = header(4, entries);
    std::string previous;
    for (std::size_t i = 0; i < entries; ++i) {
        std::string path = "src/module/submodule/component/" + std::to_string(i / 100) + "/file" +
                           std::to_string(i) + ".cpp";
        std::size_t shared = 0;
        while (shared < previous.size() && shared < path.size() && previous[shared] == path[shared]) {
            ++shared;
        }
        bytes += fixedPart();
        bytes += static_cast<char>(previous.size() - shared); // one-byte varint: fewer than 128 bytes strip
        bytes += path.substr(shared) + '\0';
        previous = path;
    }
    auto paths = GitIndex::trackedPaths(bytes);
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->size(), entries);
    EXPECT_EQ(paths->back(), previous);
}
