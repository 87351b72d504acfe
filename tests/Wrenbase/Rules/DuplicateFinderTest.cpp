/*
 * Writes generated contents into temporary folders, searches them with DuplicateFinder and checks
 * the groups against digests from the sha256sum command. Some tests run the whole search through
 * findGroups; others call its steps apart, with collectEntries walking the roots and
 * groupsInBucket later turning the entries into groups. That split lets a test edit, remove or
 * grow a file between the walk and the reading. Digests, hex form, cancellation and access times
 * have checks of their own.
 */
#include "Wrenbase/Rules/DuplicateFinder.h"
#include "Platform/DirectoryEnumerator.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;

namespace {

// Deterministic, non-repeating bytes, so that samples at different offsets differ.
std::string pattern(std::size_t size, unsigned seed = 1) {
    std::string data(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& c : data) {
        // Unsigned arithmetic wraps at 2^32, so the same size and seed give the same bytes on each
        // run. The top byte is used because the low bits of such a generator repeat after a few
        // steps.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return data;
}

// `base` with the byte at `at` changed.
std::string changedAt(std::string base, std::size_t at) {
    // XOR with a nonzero value changes the byte whatever it was. The offset must be below the
    // size; the caller's string stays intact because base is a copy.
    base[at] ^= 0x5a;
    return base;
}

std::vector<std::set<std::string>> groupPaths(const std::vector<DuplicateGroup>& groups) {
    std::vector<std::set<std::string>> result;
    for (const auto& group : groups) {
        std::set<std::string> paths;
        for (const auto& file : group.files) {
            paths.insert(file.url.native());
        }
        result.push_back(paths);
    }
    return result;
}

// Takes the expected digest from a separate program, so a wrong hash in DuplicateFinder cannot
// confirm itself. The path is put in single quotes for the shell and must not contain one. Without
// output from the command the result is empty.
std::string sha256sum(const std::filesystem::path& file) {
    std::string command = "sha256sum '" + file.native() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[128] = {};
    std::string digest;
    if (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
        digest = std::string(line).substr(0, 64);
    }
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    return digest;
}

} // namespace

// The minimum is inclusive: 1000000 bytes pass, 999999 do not. With 4096-byte blocks the smaller
// file occupies 245 blocks, or 1003520 bytes, so a test on allocated space would have let it
// through.
TEST(DuplicateFinder, MinimumIsOnTheLogicalSize) {
    struct Case {
        std::size_t size;
        bool grouped;
    };
    for (const auto& c : {Case{1000000, true}, Case{999999, false}}) {
        TempDir dir;
        std::string data = pattern(c.size);
        writeFile(dir / "Documents/a.bin", data);
        writeFile(dir / "Documents/b.bin", data);
        auto groups = DuplicateFinder{{dir / "Documents"}, 1000000}.findGroups();
        EXPECT_EQ(groups.size(), c.grouped ? 1u : 0u) << c.size;
        if (c.grouped && groups.size() == 1) {
            EXPECT_EQ(groups[0].size, 1000000);
            EXPECT_EQ(groups[0].id, sha256sum(dir / "Documents/a.bin"));
            EXPECT_GE(groups[0].reclaimableBytes(), 1000000);
        }
    }
}

// Changes one byte of the second copy and expects no group wherever it lies. A change at 10,
// 1000000 or 1999999 already shows in the partial digest; one at 500000 falls between the samples,
// so only the full digests tell the files apart.
TEST(DuplicateFinder, OnlyWholeContentsDecide) {
    const std::size_t size = 2000000;
    struct Case {
        const char* name;
        std::size_t changedByte; // where the second copy differs
        bool samePartial;
    };
    const Case cases[] = {
        {"head", 10, false},
        {"middle", size / 2, false},
        {"tail", size - 1, false},
        {"between the samples", size / 4, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string data = pattern(size);
        writeFile(dir / "a.bin", data);
        data[c.changedByte] ^= 0x5a;
        writeFile(dir / "b.bin", data);
        auto a = DuplicateFinder::partialDigest(dir / "a.bin", size);
        auto b = DuplicateFinder::partialDigest(dir / "b.bin", size);
        ASSERT_TRUE(a && b) << c.name;
        EXPECT_EQ(*a == *b, c.samePartial) << c.name;
        EXPECT_NE(DuplicateFinder::fullDigest(dir / "a.bin"), DuplicateFinder::fullDigest(dir / "b.bin"));
        EXPECT_TRUE((DuplicateFinder{{dir.path()}, 1}.findGroups().empty())) << c.name;
    }
}

TEST(DuplicateFinder, DigestsAroundTheWholeFileThreshold) {
    // 49152 and 49153 lie on the two sides of the threshold. c.bin has the same size but another
    // seed, so it enters the same comparison and has to be sorted out, even as a single byte.
    for (std::size_t size :
         {std::size_t(1), std::size_t(49152), std::size_t(49153), std::size_t(3 * 1048576 + 7)}) {
        TempDir dir;
        std::string data = pattern(size, 3);
        writeFile(dir / "a.bin", data);
        writeFile(dir / "b.bin", data);
        writeFile(dir / "c.bin", pattern(size, 4));
        auto groups = DuplicateFinder{{dir.path()}, 1}.findGroups();
        ASSERT_EQ(groups.size(), 1u) << size;
        EXPECT_EQ(groups[0].id, sha256sum(dir / "a.bin")) << size;
        EXPECT_EQ(groups[0].files.size(), 2u);
        EXPECT_EQ(DuplicateFinder::fullDigest(dir / "a.bin"), sha256sum(dir / "a.bin"));
    }
    TempDir dir;
    writeFile(dir / "empty", "");
    EXPECT_FALSE(DuplicateFinder::partialDigest(dir / "empty", 0));
    EXPECT_FALSE(DuplicateFinder::partialDigest(dir / "missing", 10));
    EXPECT_FALSE(DuplicateFinder::fullDigest(dir / "missing"));
    // A file that shrank since the walk: the tail sample reads nothing.
    writeFile(dir / "short", pattern(60000));
    EXPECT_FALSE(DuplicateFinder::partialDigest(dir / "short", 200000));
}

// Files of one size are read side by side and the copies of one contents hashed once: a file that parts from
// the others, wherever that happens, still gets the digest of its own bytes. Groups larger than the files
// read at once still come out whole.
TEST(DuplicateFinder, FilesReadSideBySideKeepTheirOwnDigests) {
    TempDir dir;
    const std::size_t size = 3 * 1048576 + 5;
    const std::string base = pattern(size, 5);
    // Every difference lies between the samples, so all seven share one partial digest.
    writeFile(dir / "a1", base);
    writeFile(dir / "a2", base);
    writeFile(dir / "b1", changedAt(base, size / 4));
    writeFile(dir / "b2", changedAt(base, size / 4));
    // One byte further than in b1, so c differs from both the a and the b files. It has no copy
    // and must not appear in a group.
    writeFile(dir / "c", changedAt(base, size / 4 + 1));
    writeFile(dir / "d1", changedAt(base, size * 3 / 4));
    writeFile(dir / "d2", changedAt(base, size * 3 / 4));
    // 20 copies of 30000 bytes, below the 49152 of the threshold test, and then 18 of 200000
    // bytes, above it, so large groups are covered on both sides.
    for (int i = 0; i < 20; ++i) {
        writeFile(dir / "small" / std::to_string(i), pattern(30000, 6));
    }
    for (int i = 0; i < 18; ++i) {
        writeFile(dir / "large" / std::to_string(i), pattern(200000, 7));
    }
    // More files of one size than are read at once: "e0" parts from all the others it is read with, and its
    // copy comes only among the rest.
    const std::size_t eSize = size + 1;
    const std::string eBase = pattern(eSize, 8);
    for (int i = 0; i < 17; ++i) {
        std::string data = eBase;
        // i % 16 gives the offsets 0 to 15 and then 0 again: e16 equals e0, while e1 to e15 each
        // have contents of their own. That makes one pair among 17 files.
        data[eSize / 4 + static_cast<std::size_t>(i % 16)] ^= 0x5a;
        writeFile(dir / "e" / ("e" + std::to_string(i)), data);
    }

    std::map<std::string, std::size_t> found; // id -> copies
    for (const auto& group : DuplicateFinder{{dir.path()}, 1}.findGroups()) {
        found[group.id] = group.files.size();
    }
    // Since whole maps are compared, a group for c or for one of e1 to e15 would fail the test.
    const std::map<std::string, std::size_t> expected = {
        {sha256sum(dir / "a1"), 2},       {sha256sum(dir / "b1"), 2},       {sha256sum(dir / "d1"), 2},
        {sha256sum(dir / "small/0"), 20}, {sha256sum(dir / "large/0"), 18}, {sha256sum(dir / "e/e0"), 2},
    };
    EXPECT_EQ(found, expected);
    EXPECT_EQ(DuplicateFinder::fullDigest(dir / "c"), sha256sum(dir / "c"));
}

// Files of one size that are read all at once are sorted by comparing their samples: a difference in any one
// sample parts the files, files that part from all the others drop out, and the copies still come out whole.
TEST(DuplicateFinder, SamplesOfOneSizeSortTheFilesExactly) {
    TempDir dir;
    const std::size_t size = 1048576 + 3;
    const std::string base = pattern(size, 9);
    // Eleven files with seven different contents: four pairs and three files alone. A lone file is
    // changed right beside the place of a pair, as head-alone at byte 6 against head1 at byte 5,
    // so it matches neither that pair nor x1.
    writeFile(dir / "x1", base);
    writeFile(dir / "x2", base);
    writeFile(dir / "head1", changedAt(base, 5));
    writeFile(dir / "head2", changedAt(base, 5));
    writeFile(dir / "head-alone", changedAt(base, 6));
    writeFile(dir / "middle1", changedAt(base, size / 2));
    writeFile(dir / "middle2", changedAt(base, size / 2));
    writeFile(dir / "middle-alone", changedAt(base, size / 2 + 1));
    writeFile(dir / "tail-alone", changedAt(base, size - 2));
    writeFile(dir / "tail1", changedAt(base, size - 1));
    writeFile(dir / "tail2", changedAt(base, size - 1));

    std::map<std::string, std::size_t> found; // id -> copies
    for (const auto& group : DuplicateFinder{{dir.path()}, 1}.findGroups()) {
        found[group.id] = group.files.size();
    }
    const std::map<std::string, std::size_t> expected = {
        {sha256sum(dir / "x1"), 2},
        {sha256sum(dir / "head1"), 2},
        {sha256sum(dir / "middle1"), 2},
        {sha256sum(dir / "tail1"), 2},
    };
    EXPECT_EQ(found, expected);
}

TEST(DuplicateFinder, SkippedPlacesAreNeverSearched) {
    TempDir dir;
    const std::string data = pattern(5000);
    const auto root = dir / "root";
    // The root itself is a git working tree: still searched.
    std::filesystem::create_directories(root / ".git");
    writeFile(root / "a.bin", data);
    writeFile(root / "b.bin", data);
    // All twelve files have the bytes of a.bin, so one that slipped through would show up both
    // among the entries and in the group. repo and work are ordinary names, skipped only for the
    // .git inside them.
    for (const char* name : {"node_modules/x.bin", "Pods/x.bin", "target/x.bin", "venv/x.bin", "vendor/x.bin",
                             "site-packages/x.bin", "DerivedData/x.bin", "repo/x.bin", "work/x.bin",
                             ".hidden/x.bin", ".x.bin", "Tool.app/Contents/x.bin"}) {
        writeFile(root / name, data);
    }
    std::filesystem::create_directories(root / "repo/.git");
    // A linked working tree or submodule has a .git file instead of a folder, and this must end
    // the descent too.
    writeFile(root / "work/.git", "gitdir: elsewhere\n");
    std::filesystem::create_symlink(root / "a.bin", root / "link.bin");

    auto entries = DuplicateFinder::collectEntries({root}, 1);
    std::set<std::string> names;
    for (const auto& entry : entries) {
        names.insert(entry.url.lexically_relative(root).native());
    }
    EXPECT_EQ(names, (std::set<std::string>{"a.bin", "b.bin"}));

    auto groups = DuplicateFinder{{root}, 1}.findGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groupPaths(groups)[0],
              (std::set<std::string>{(root / "a.bin").native(), (root / "b.bin").native()}));
}

// The walk reads folders on several threads; its entries still come depth first in listing order, each
// folder's files right where the folder stands among its parent's items, root after root, and of two links
// of one file the first so met is listed.
TEST(DuplicateFinder, EntriesComeInWalkOrder) {
    TempDir dir;
    const auto root = dir / "root";
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 5; ++b) {
            auto folder = root / ("a" + std::to_string(a)) / ("b" + std::to_string(b));
            for (int f = 0; f < 4; ++f) {
                writeFile(folder / ("f" + std::to_string(f)), "x");
                // b * 4 + f runs from 0 to 19, so each a folder gets 20 files beside its five
                // subfolders. The mix shows whether a subfolder's files appear at its own place
                // among its siblings.
                writeFile(folder.parent_path() / ("g" + std::to_string(b * 4 + f)), "y");
            }
        }
        writeFile(root / ("h" + std::to_string(a)), "z");
    }
    auto deep = root / "deep";
    for (int level = 0; level < 300; ++level) {
        deep /= "d";
        writeFile(deep / "file", "w");
    }
    std::filesystem::create_hard_link(root / "a5/b4/f3", root / "a0/link");
    writeFile(dir / "other/file", "v");

    // a3 is also inside root, so its files are listed under the first root and add nothing when
    // the third reaches them again.
    const std::vector<std::filesystem::path> roots = {root / "a3", dir / "other", root};
    std::vector<std::string> expected;
    std::set<std::string> listed;
    for (const auto& top : roots) {
        // A plain loop over DirectoryEnumerator on this thread gives the expected order. STATX_INO
        // asks for the inode number, which the check for links below reads.
        Platform::DirectoryEnumerator::Options options;
        options.skipsHiddenFiles = true;
        options.valuesMask = STATX_INO;
        Platform::DirectoryEnumerator walker(top, options);
        while (const auto* item = walker.next()) {
            // insert reports true only for an inode not seen before. The number alone is enough as
            // long as all the roots lie on one file system.
            if (item->type == DT_REG && listed.insert(std::to_string(item->values->stx_ino)).second) {
                expected.push_back(item->path);
            }
        }
    }
    auto entries = DuplicateFinder::collectEntries(roots, 1);
    std::vector<std::string> paths;
    for (const auto& entry : entries) {
        paths.push_back(entry.url.native());
    }
    // Four f and four g files for each b folder, six h files, 300 in the chain and one in other
    // make 547; the extra link adds nothing. The total guards against both walks missing the same
    // files.
    EXPECT_EQ(paths.size(), 6u * 5u * 8u + 6u + 300u + 1u);
    EXPECT_EQ(paths, expected);
}

TEST(DuplicateFinder, HardLinksAreOneFile) {
    const std::string data = pattern(300000);
    struct Case {
        const char* name;
        const char* copyFolder;   // where the separate copy lies
        const char* linkedFolder; // where the two hard links lie
        bool grouped;
    };
    // The file in Documents is the one kept and the one in Downloads the one to give up. Removing
    // one of two hard links frees no space, so with the links in Downloads nothing can be gained
    // and the group is dropped.
    const Case cases[] = {
        {"linked entry kept, copy frees its bytes", "Downloads", "Documents", true},
        {"linked entry not kept: the group frees nothing", "Documents", "Downloads", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeFile(dir / c.linkedFolder / "one.bin", data);
        std::filesystem::create_hard_link(dir / c.linkedFolder / "one.bin", dir / c.linkedFolder / "two.bin");
        writeFile(dir / c.copyFolder / "copy.bin", data);

        auto entries = DuplicateFinder::collectEntries({dir.path(), dir / c.linkedFolder}, 1);
        EXPECT_EQ(entries.size(), 2u) << c.name; // each link once, the second root adds nothing

        auto groups = DuplicateFinder{{dir.path()}, 1}.findGroups();
        ASSERT_EQ(groups.size(), c.grouped ? 1u : 0u) << c.name;
        if (c.grouped) {
            ASSERT_EQ(groups[0].files.size(), 2u);
            // The linked file is first, as the kept one, and offers no bytes because its second
            // name would still hold them.
            EXPECT_EQ(groups[0].files[0].reclaimable, 0);
            EXPECT_EQ(groups[0].files[1].url, dir / c.copyFolder / "copy.bin");
            EXPECT_GE(groups[0].reclaimableBytes(), 300000);
        }
    }
}

TEST(DuplicateFinder, FilesChangedOrGoneAfterTheWalkAreLeftOut) {
    TempDir dir;
    const std::string data = pattern(100000);
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        writeFile(dir / name, data);
    }
    auto entries = DuplicateFinder::collectEntries({dir.path()}, 1);
    ASSERT_EQ(entries.size(), 3u);

    // One copy vanishes: the other two still make a group.
    std::filesystem::remove(dir / "c.bin");
    // The entries date from before the removal, so groupsInBucket has to look at the files again
    // rather than rely on them.
    auto groups = DuplicateFinder::groupsInBucket(entries);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].files.size(), 2u);

    // One of the remaining two is edited (same bytes, new date): no group.
    setModified(dir / "b.bin", dateFromTimespec(1600000000, 5));
    EXPECT_TRUE(DuplicateFinder::groupsInBucket(entries).empty());

    DuplicateFinder::Entry unstamped = entries[0];
    unstamped.stamp.reset();
    // Without a stamp there is nothing to compare the file with, so it counts as changed.
    EXPECT_FALSE(DuplicateFinder::isUnchanged(unstamped));
}

TEST(DuplicateFinder, OrderedByReclaimableBytesNotSize) {
    TempDir dir;
    const std::string big = pattern(2000000, 7);
    const std::string small = pattern(1000000, 8);
    writeFile(dir / "big1.bin", big);
    writeFile(dir / "big2.bin", big);
    for (const char* name : {"s1.bin", "s2.bin", "s3.bin", "s4.bin"}) {
        writeFile(dir / name, small);
    }
    // Four copies of 1000000 bytes free about 3000000, two of 2000000 only about 2000000, so the
    // group of smaller files comes first.
    auto groups = DuplicateFinder{{dir.path()}, 1000000}.findGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].size, 1000000);
    EXPECT_EQ(groups[0].files.size(), 4u);
    EXPECT_EQ(groups[1].size, 2000000);
    EXPECT_GT(groups[0].reclaimableBytes(), groups[1].reclaimableBytes());
    for (const auto& group : groups) {
        EXPECT_EQ(group.id.size(), 64u);
    }
}

TEST(DuplicateFinder, MissingRootsAndCancellation) {
    TempDir dir;
    const std::string data = pattern(2000);
    writeFile(dir / "a.bin", data);
    writeFile(dir / "b.bin", data);
    // A root that does not exist is passed over and the others are still searched.
    EXPECT_EQ((DuplicateFinder{{dir / "missing", dir.path()}, 1}.findGroups().size()), 1u);

    std::stop_source stop;
    stop.request_stop();
    // With the stop already requested, each step gives an empty result instead of a partial one.
    EXPECT_TRUE(DuplicateFinder::collectEntries({dir.path()}, 1, stop.get_token()).empty());
    EXPECT_TRUE((DuplicateFinder{{dir.path()}, 1}.findGroups(stop.get_token()).empty()));
    EXPECT_FALSE(DuplicateFinder::fullDigest(dir / "a.bin", stop.get_token()));
}

TEST(DuplicateFinder, HexString) {
    std::array<unsigned char, 32> digest{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        // The bytes run 01, 09, 11 up to f9 in steps of 8; the first shows that a leading zero is
        // kept.
        digest[i] = static_cast<unsigned char>(i * 8 + 1);
    }
    EXPECT_EQ(DuplicateFinder::hexString(digest),
              "0109111921293139414951596169717981899199a1a9b1b9c1c9d1d9e1e9f1f9");
}

// Inode numbers repeat across file systems: two fresh tmpfs mounts give their first files the same number,
// and neither file may be taken for the other.
TEST(DuplicateFinder, RootsOnTwoFileSystemsWithEqualInodes) {
    TempDir dir;
    std::filesystem::create_directories(dir / "one");
    std::filesystem::create_directories(dir / "two");
    // The lambda works inside the mounts and reports through its return value: 0 for success, 1
    // for a wrong result, 78 when the inode numbers differ.
    auto status = exitCodeWithTmpfs({dir / "one", dir / "two"}, "size=8m", [&] {
        const std::string data = pattern(4000, 9);
        writeFile(dir / "one/a.bin", data);
        writeFile(dir / "two/a.bin", data);
        struct stat first {
        }, second{};
        ::stat((dir / "one/a.bin").c_str(), &first);
        ::stat((dir / "two/a.bin").c_str(), &second);
        // With different numbers the confusion this test is about could not arise, so a pass would
        // prove nothing.
        if (first.st_ino != second.st_ino) {
            return 78;
        }
        auto entries = DuplicateFinder::collectEntries({dir / "one", dir / "two"}, 1);
        auto groups = DuplicateFinder{{dir / "one", dir / "two"}, 1}.findGroups();
        bool ok = entries.size() == 2 && groups.size() == 1 && groups[0].files.size() == 2;
        return ok ? 0 : 1;
    });
    // An empty status means the mounts could not be set up, which says nothing about
    // DuplicateFinder, so the test is skipped rather than failed.
    if (!status) {
        GTEST_SKIP() << "no private mount namespace with tmpfs here";
    }
    if (*status == 78) {
        GTEST_SKIP() << "the two tmpfs mounts did not reuse an inode number";
    }
    EXPECT_EQ(*status, 0);
}

// A file whose size changed after the walk is not a duplicate, and its digest never reads past that size.
TEST(DuplicateFinder, AFileThatChangedSizeIsNoDuplicate) {
    struct Case {
        const char* name;
        std::size_t size;
        std::function<void(const std::filesystem::path&)> change;
    };
    const std::string grownBy(4096, 'g');
    const Case cases[] = {
        {"small grown", 10000, [&](const auto& path) { std::ofstream(path, std::ios::app) << grownBy; }},
        {"large grown", 300000, [&](const auto& path) { std::ofstream(path, std::ios::app) << grownBy; }},
        {"large shrunk", 300000, [](const auto& path) { std::filesystem::resize_file(path, 200000); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string data = pattern(c.size);
        for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
            writeFile(dir / name, data);
        }
        auto entries = DuplicateFinder::collectEntries({dir.path()}, 1);
        ASSERT_EQ(entries.size(), 3u) << c.name;
        c.change(dir / "c.bin");
        // The third argument is the size known from the walk. Both digests are refused when the
        // file no longer has it, whether it grew by 4096 bytes or shrank from 300000 to 200000.
        EXPECT_FALSE(DuplicateFinder::fullDigest(dir / "c.bin", {}, static_cast<std::int64_t>(c.size)))
            << c.name;
        EXPECT_FALSE(DuplicateFinder::partialDigest(dir / "c.bin", static_cast<std::int64_t>(c.size)))
            << c.name;
        EXPECT_EQ(DuplicateFinder::fullDigest(dir / "a.bin", {}, static_cast<std::int64_t>(c.size)),
                  DuplicateFinder::fullDigest(dir / "a.bin"))
            << c.name;
        auto groups = DuplicateFinder::groupsInBucket(entries);
        ASSERT_EQ(groups.size(), 1u) << c.name;
        EXPECT_EQ(groups[0].files.size(), 2u) << c.name;
        for (const auto& file : groups[0].files) {
            EXPECT_NE(file.url.filename(), "c.bin") << c.name;
        }
    }
}

// A file that keeps growing while it is hashed: the search ends, and the file is in no group.
TEST(DuplicateFinder, AFileThatKeepsGrowingEndsTheSearch) {
    TempDir dir;
    const std::string data = pattern(4 * 1024 * 1024);
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        writeFile(dir / name, data);
    }
    auto entries = DuplicateFinder::collectEntries({dir.path()}, 1);
    ASSERT_EQ(entries.size(), 3u);
    // Shared by both threads, hence atomic: the writer checks it before each chunk and the test
    // sets it once the search is over.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::ofstream out(dir / "c.bin", std::ios::app | std::ios::binary);
        const std::string chunk(64 * 1024, 'w');
        // Bounded, so a search that chases the file cannot fill the disk.
        for (int i = 0; i < 4096 && !done.load(); ++i) {
            out << chunk << std::flush;
        }
    });
    // Gives the writer time to push the file past the 4 MiB it had at the walk before the reading
    // starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto digest = DuplicateFinder::fullDigest(dir / "c.bin", {}, static_cast<std::int64_t>(data.size()));
    auto groups = DuplicateFinder::groupsInBucket(entries);
    done = true;
    // The checks come after the join: an ASSERT that returned earlier would destroy a thread still
    // joinable, which terminates the program.
    writer.join();
    EXPECT_FALSE(digest);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].files.size(), 2u);
}

TEST(DuplicateFinder, ReadingLeavesAccessTimes) {
    // Access times older than the contents: a relatime mount would move them on any plain read.
    TempDir dir;
    const std::vector<std::filesystem::path> files = {dir / "small/a", dir / "small/b", dir / "large/a",
                                                      dir / "large/b"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        writeFile(files[i], pattern(i < 2 ? 20000 : 200000));
    }
    // The first entry sets the access time; UTIME_OMIT in the second leaves the modification date
    // as it is.
    const struct timespec old[2] = {{978307200, 0}, {0, UTIME_OMIT}}; // 2001-01-01
    for (const auto& file : files) {
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
    }
    // Two groups prove that the contents were really read, without which unchanged access times
    // would mean nothing.
    EXPECT_EQ((DuplicateFinder{{dir.path()}, 1}.findGroups().size()), 2u);
    for (const auto& file : files) {
        struct stat info {};
        ASSERT_EQ(::lstat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_atim.tv_sec, old[0].tv_sec) << file;
    }
}
