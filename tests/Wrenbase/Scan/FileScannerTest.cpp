/*
 * Runs FileScanner passes over small trees built in temporary folders and compares the report with
 * sizes taken independently through lstat, or with what du prints. Most tests build the tree,
 * settle modification dates once nothing more will be written, call the runPass helper and look up
 * entries in the returned ScanReport by path. Tests that need progress callbacks at a chosen
 * interval construct the scanner themselves and guard shared state, since callbacks may overlap.
 * Mounts and dropped privileges go through helpers that take a lambda; it hands back an exit code
 * or a string, and an empty result skips the test.
 */
#include "Wrenbase/Scan/FileScanner.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"
#include "Wrenbase/Cancelled.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// What du would say: allocated bytes of the root and everything in it that is not a link, each inode once.
std::int64_t expectedBytes(const fs::path& root) {
    // An inode number is unique only within one file system, so the device number is part of the
    // key. The root is added separately because the iterator yields what lies below it, not the
    // root itself.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::int64_t total = allocated(root);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // lstat describes a link rather than its target, so links can be recognised and left out.
        // The iterator does not follow folder links by default either, which keeps link loops from
        // trapping it.
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || S_ISLNK(info.st_mode)) {
            continue;
        }
        if (seen.insert({info.st_dev, info.st_ino}).second) {
            // st_blocks counts units of 512 bytes whatever the block size of the file system, so 8
            // blocks are 4096 bytes. Holes in a sparse file have no blocks and add nothing.
            total += static_cast<std::int64_t>(info.st_blocks) * 512;
        }
    }
    return total;
}

// Runs one pass with a fresh scanner, so nothing carries over between calls. The defaults track no
// paths, look for no large files, record no folder sizes, know no folders and report no progress.
// A default stop_token has no stop state, so such a pass cannot be cancelled.
ScanReport runPass(const std::vector<fs::path>& roots, const std::unordered_set<std::string>& tracking = {},
                   std::optional<std::int64_t> largeFileMin = std::nullopt, int folderDepth = 0,
                   const std::unordered_map<std::string, std::int64_t>& known = {},
                   const FileScanner::Progress& progress = {}, std::stop_token token = {}) {
    FileScanner scanner{std::chrono::milliseconds(50)};
    return scanner.runPass(roots, tracking, largeFileMin, folderDepth, known, progress, token);
}

// Leaves a file 32 MiB long that holds a single written byte at offset 8 MiB, so its length is far
// larger than its allocated size where holes are supported. It returns void because the ASSERT
// macros need that; a failed one leaves this helper but not the calling test.
void makeSparse(const fs::path& path) {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "x", 1, 8 << 20), 1);
    ASSERT_EQ(::ftruncate(fd, 32 << 20), 0);
    ::close(fd);
}

// Makes the temporary folder reachable for the unprivileged child.
void openUp(const TempDir& dir) {
    ::chmod(dir.path().c_str(), 0755);
}

} // namespace

TEST(FileScanner, NoRootsGivesAnEmptyReport) {
    auto report = runPass({});
    EXPECT_TRUE(report.sizes.empty());
    EXPECT_TRUE(report.tracked.empty());
    EXPECT_TRUE(report.folders.empty());
    EXPECT_EQ(report.deniedDirectories, 0);

    // A stop requested before the pass starts must throw even when there is nothing to walk,
    // rather than return an empty report.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(runPass({}, {}, std::nullopt, 0, {}, {}, stop.get_token()), Cancelled);
}

TEST(FileScanner, RootsOfEveryKind) {
    TempDir dir;
    writeFileOfSize(dir / "folder/inner/data", 30000);
    writeFileOfSize(dir / "folder/top", 5000);
    writeFileOfSize(dir / "file", 12000);
    fs::create_directory(dir / "empty");
    fs::create_symlink(dir / "folder", dir / "folder-link");
    fs::create_symlink(dir / "file", dir / "file-link");
    // A folder's size includes the blocks of the folders themselves, so folder and folder/inner
    // are added to the two files. The links sit beside the folder, not in it, and play no part in
    // this sum.
    const std::int64_t folderBytes = allocated(dir / "folder/inner/data") + allocated(dir / "folder/top") +
                                     allocated(dir / "folder") + allocated(dir / "folder/inner");

    struct Case {
        const char* what;
        fs::path root;
        std::int64_t bytes;
        bool folderEntry;
    };
    // A missing root and a root that is itself a link both measure 0. They still get an entry in
    // sizes and are not counted as unreadable, so a caller can look up each root it passed.
    const Case cases[] = {
        {"missing", dir / "missing", 0, false},
        {"link to a folder", dir / "folder-link", 0, false},
        {"link to a file", dir / "file-link", 0, false},
        {"file", dir / "file", allocated(dir / "file"), false},
        {"empty folder", dir / "empty", allocated(dir / "empty"), true},
        {"folder", dir / "folder", folderBytes, true},
        {"folder given with a trailing slash", fs::path((dir / "folder").native() + "/"), folderBytes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Depth 1 is needed here: at depth 0 no folder entries are recorded, not even for the
        // root.
        auto report = runPass({c.root}, {}, std::nullopt, 1);
        ASSERT_EQ(report.sizes.size(), 1u);
        EXPECT_EQ(report.sizes.at(c.root), c.bytes);
        EXPECT_TRUE(report.unreadableRoots.empty());
        // The two maps use different keys. sizes keeps the root as it was given, trailing slash
        // included, while folders drops the slash. The length check keeps a bare "/" from becoming
        // an empty string.
        std::string key = c.root.native();
        while (key.size() > 1 && key.back() == '/') {
            key.pop_back();
        }
        EXPECT_EQ(report.folders.contains(key), c.folderEntry);
        if (c.folderEntry) {
            EXPECT_EQ(report.folders.at(key), c.bytes);
        }
    }
}

TEST(FileScanner, BytesAreAllocatedBytesWithHardLinksOnce) {
    // The link target lives in a separate temporary folder, so its 2 MiB would appear in the total
    // only if the scanner followed to-big.
    TempDir outside;
    writeFileOfSize(outside / "big", 2 << 20);
    TempDir dir;
    const fs::path root = dir / "root";
    writeFileOfSize(root / "a.txt", 3000);
    writeFileOfSize(root / "a/b/c/deep.bin", 70000);
    writeFileOfSize(root / "shared.dat", 50000);
    fs::create_hard_link(root / "shared.dat", root / "a/shared-again");
    writeFileOfSize(root / "x/y/z.dat", 10000);
    fs::create_hard_link(root / "shared.dat", root / "x/y/shared-third");
    fs::create_hard_link(root / "x/y/z.dat", root / "x/y/z-too"); // two links in one folder
    // At 32 MiB long, this file would pass the 1 MiB minimum used below if length counted. The
    // empty largeFiles map shows that allocated bytes decide.
    makeSparse(root / "sparse");
    fs::create_symlink(outside / "big", root / "to-big");
    // These two links point at each other, and a/up points back to the root. A walk that followed
    // links would fail on the first pair and descend again and again through the second.
    fs::create_symlink(root / "loop2", root / "loop1");
    fs::create_symlink(root / "loop1", root / "loop2");
    fs::create_directory_symlink("..", root / "a/up");
    // Opening a fifo for reading normally blocks until a writer appears, so the walk has to
    // measure it without opening it. Binding the socket below likewise leaves an entry that is
    // neither file nor folder.
    ASSERT_EQ(::mkfifo((root / "x/fifo").c_str(), 0644), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (root / "sock").native();
    // sun_path is a small fixed array. Requiring a strictly shorter path leaves room for the
    // terminating zero that strcpy writes, so a long temporary path fails here instead of
    // overrunning the array.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // A newline and bytes that are not valid UTF-8 are legal in file names, so paths have to be
    // carried as raw bytes.
    writeFileOfSize(root / "new\nline" / "bad\xff\xfe name", 9000);
    fs::create_directory(root / "empty");
    // Enough subfolders that the walks under the root run side by side.
    for (int i = 0; i < 20; ++i) {
        writeFileOfSize(root / ("many/m" + std::to_string(i)) / "f", 100 * static_cast<std::size_t>(i + 1));
        writeFileOfSize(root / ("m" + std::to_string(i)) / "g", 4097);
    }

    // Taken after the last entry is created, because adding entries can also enlarge the folders
    // that hold them.
    const std::int64_t expected = expectedBytes(root);
    std::mutex lock;
    std::int64_t reported = 0;
    int reports = 0;
    // A zero interval lets progress through without waiting, so the callback runs more than once
    // and its last total can be compared with the report.
    FileScanner scanner{std::chrono::nanoseconds(0)};
    auto report = scanner.runPass({root}, {}, 1 << 20, 3, {}, [&](const std::string&, std::int64_t bytes) {
        std::lock_guard guard(lock);
        // Keeps the highest total because overlapping callbacks need not arrive in ascending
        // order. That highest value must equal the final size, so progress neither stops short nor
        // overshoots.
        reported = std::max(reported, bytes);
        ++reports;
    });
    ::close(sock);
    EXPECT_EQ(report.sizes.at(root), expected);
    EXPECT_EQ(reported, expected);
    EXPECT_GT(reports, 1);
    EXPECT_TRUE(report.largeFiles.empty()) << "a link to a large file is no large file";
    EXPECT_EQ(report.deniedDirectories, 0);
    // The root's own entry agrees with the total that counts each inode once, unlike the entry for
    // x/y checked further down.
    EXPECT_EQ(report.folders.at(root.native()), expected);
    EXPECT_EQ(report.folders.at((root / "new\nline").native()), expectedBytes(root / "new\nline"));
    // A folder's own running sum counts every link listed in it.
    EXPECT_EQ(report.folders.at((root / "x/y").native()),
              2 * allocated(root / "x/y/z.dat") + allocated(root / "shared.dat") + allocated(root / "x/y"));
}

TEST(FileScanner, HardLinksCountOncePerPassAcrossRoots) {
    TempDir dir;
    writeFileOfSize(dir / "one/linked", 40000);
    fs::create_directory(dir / "two");
    fs::create_hard_link(dir / "one/linked", dir / "two/linked");
    writeFileOfSize(dir / "outer/inner/single", 20000);
    const std::int64_t linked = allocated(dir / "one/linked");
    const std::int64_t single = allocated(dir / "outer/inner/single");

    auto acrossRoots = runPass({dir / "one", dir / "two"});
    // Only the sum is checked: which of the two roots is charged for the linked file is left open,
    // but it must be charged exactly once.
    EXPECT_EQ(acrossRoots.sizes.at(dir / "one") + acrossRoots.sizes.at(dir / "two"),
              linked + allocated(dir / "one") + allocated(dir / "two"));

    // Overlapping roots are different from hard links. The file has a single link and counts in
    // full for both outer and outer/inner, so the two sizes must not be added together.
    auto nested = runPass({dir / "outer", dir / "outer/inner"});
    EXPECT_EQ(nested.sizes.at(dir / "outer"), expectedBytes(dir / "outer"));
    EXPECT_EQ(nested.sizes.at(dir / "outer/inner"), single + allocated(dir / "outer/inner"));
}

TEST(FileScanner, HardLinksOnAnotherVolumeAreNotMistakenForOurs) {
    // Inode numbers repeat across file systems: two fresh tmpfs volumes number their files alike.
    TempDir dir;
    fs::create_directory(dir / "one");
    fs::create_directory(dir / "two");
    // The lambda answers through its return value alone: 0 when the sizes match, 1 when they do
    // not, and 101 when the setup cannot show anything.
    auto status = exitCodeWithTmpfs({dir / "one", dir / "two"}, "size=4m", [&] {
        for (const char* volume : {"one", "two"}) {
            writeFileOfSize(dir / volume / "a", 8192);
            fs::create_hard_link(dir / volume / "a", dir / volume / "b");
        }
        struct stat one {};
        struct stat two {};
        ::lstat((dir / "one/a").c_str(), &one);
        ::lstat((dir / "two/a").c_str(), &two);
        // The test needs equal inode numbers on both volumes. If they differ, even a scanner that
        // ignored the device number would pass.
        if (one.st_ino != two.st_ino) {
            return 101;
        }
        auto report = runPass({dir / "one", dir / "two"});
        // Keyed by inode alone, the second volume's file would look already counted and its root
        // would come out too small. The volume's top folder is absent from the sum because tmpfs
        // folders take no blocks. The check above zero rules out a match of 0 with 0.
        bool ok = report.sizes.at(dir / "one") == allocated(dir / "one/a") &&
                  report.sizes.at(dir / "two") == allocated(dir / "two/a") && allocated(dir / "one/a") > 0;
        return ok ? 0 : 1;
    });
    if (!status) {
        GTEST_SKIP() << "no private tmpfs mount here";
    }
    if (*status == 101) {
        GTEST_SKIP() << "the two volumes numbered their files differently";
    }
    EXPECT_EQ(*status, 0);
}

TEST(FileScanner, LargeFilesFromTheMinimumUp) {
    TempDir dir;
    writeFileOfSize(dir / "root/sub/big", 100000);
    fs::create_symlink(dir / "root/sub/big", dir / "root/link-to-big");
    const std::int64_t size = allocated(dir / "root/sub/big");
    struct Case {
        const char* what;
        std::optional<std::int64_t> minimum;
        bool found;
    };
    // The minimum is inclusive and compared with allocated bytes: a file of exactly that size is
    // listed, and a minimum one byte higher excludes it. Without a minimum nothing is listed.
    const Case cases[] = {
        {"exactly the minimum", size, true},
        {"one byte short", size + 1, false},
        {"no minimum", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto report = runPass({dir / "root"}, {}, c.minimum);
        if (c.found) {
            // Comparing the whole map also proves that link-to-big brought in no second entry.
            EXPECT_EQ(report.largeFiles, (std::map<fs::path, std::int64_t>{{dir / "root/sub/big", size}}));
        } else {
            EXPECT_TRUE(report.largeFiles.empty());
        }
    }
    // A root that is a file counts too.
    EXPECT_EQ(runPass({dir / "root/sub/big"}, {}, size).largeFiles.size(), 1u);
}

TEST(FileScanner, FolderSizesDownToTheDepth) {
    TempDir dir;
    const fs::path root = dir / "root";
    writeFileOfSize(root / "l1/l2/l3/l4/f4", 4000);
    writeFileOfSize(root / "l1/l2/l3/f3", 3000);
    writeFileOfSize(root / "l1/l2/f2", 2000);
    writeFileOfSize(root / "l1/f1", 1000);
    writeFileOfSize(root / "side/f", 500);
    const std::string r = root.native();
    struct Case {
        int depth;
        std::set<std::string> keys;
    };
    // The root is level 0 and a depth of n lists folders down to level n, so depth 3 ends at
    // l1/l2/l3. Depth 0 is special: it lists nothing, not even the root.
    const Case cases[] = {
        {0, {}},
        {1, {r, r + "/l1", r + "/side"}},
        {3, {r, r + "/l1", r + "/side", r + "/l1/l2", r + "/l1/l2/l3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        auto report = runPass({root}, {}, std::nullopt, c.depth);
        std::set<std::string> keys;
        for (const auto& [path, bytes] : report.folders) {
            keys.insert(path);
        }
        EXPECT_EQ(keys, c.keys);
        if (c.depth == 3) {
            // l4 lies below the depth limit and has no entry, yet its file and its own blocks
            // still count towards l3. The limit affects what is listed, not what is walked.
            EXPECT_EQ(report.folders.at(r + "/l1/l2/l3"),
                      allocated(root / "l1/l2/l3/l4/f4") + allocated(root / "l1/l2/l3/f3") +
                          allocated(root / "l1/l2/l3") + allocated(root / "l1/l2/l3/l4"));
            EXPECT_EQ(report.folders.at(r + "/l1"), expectedBytes(root / "l1"));
            EXPECT_EQ(report.folders.at(r), expectedBytes(root));
        }
    }
}

TEST(FileScanner, KnownFolderIsNotWalked) {
    TempDir dir;
    const fs::path root = dir / "root";
    writeFileOfSize(root / "a/known/huge", 200000);
    writeFileOfSize(root / "a/file", 5000);
    writeFileOfSize(root / "top-known/huge", 200000);
    // Dates are set after all writing, since creating an entry updates the date of the folder
    // holding it. Changing a child's date leaves its parent's date alone, so the order among these
    // calls is free.
    setModified(root / "a/file", dateFromTimespec(1600000000, 0));
    setModified(root / "a", dateFromTimespec(1500000000, 0));
    setModified(root / "top-known", dateFromTimespec(1500000000, 0));
    setModified(root / "a/known", dateFromTimespec(2000000000, 0)); // ignored
    setModified(root, dateFromTimespec(1500000000, 0));
    // The given sizes are deliberately far from the real 200000 bytes, so walking either folder by
    // mistake would change the totals.
    const std::unordered_map<std::string, std::int64_t> known{{(root / "a/known").native(), 12345},
                                                              {(root / "top-known").native(), 1000}};
    auto report = runPass({root}, {root.native(), (root / "a").native()}, std::nullopt, 2, known);
    const std::int64_t file = allocated(root / "a/file");
    // A known folder contributes exactly its given number, without its own blocks. The total is
    // therefore the file, 12345 and 1000, plus the blocks of root and a, the two folders walked.
    EXPECT_EQ(report.sizes.at(root), file + 12345 + 1000 + allocated(root) + allocated(root / "a"));
    EXPECT_EQ(report.folders.at((root / "a").native()), file + 12345 + allocated(root / "a"));
    // a/known is at level 2 and within the depth asked for, but a folder that is not walked gets
    // no entry.
    EXPECT_FALSE(report.folders.contains((root / "a/known").native()));
    // Tracked bytes leave out the blocks of folder a, which its folders entry just above includes.
    // A known folder's number is passed on to tracked paths above it.
    EXPECT_EQ(report.tracked.at((root / "a").native()), file + 12345);
    // The newest date comes from a/file, two levels down. The later date of a/known, 2000000000,
    // must not reach the root.
    EXPECT_EQ(report.newest.at(root.native()), dateFromTimespec(1600000000, 0));
}

TEST(FileScanner, TrackedPathsGetFreeableBytesAndNewestDates) {
    TempDir dir;
    const fs::path root = dir / "root";
    writeFileOfSize(root / "a/tracked/inner/x", 30000);
    writeFileOfSize(root / "a/tracked/y", 7000);
    writeFileOfSize(root / "a/tracked/linked", 7000);
    // The second link lies outside the tracked folder, so deleting that folder would leave the
    // data in place and release none of its blocks.
    fs::create_hard_link(root / "a/tracked/linked", root / "a/other-link");
    writeFileOfSize(root / "a/sibling", 1000);
    writeFileOfSize(root / "b/file", 2000);
    const Date early = dateFromTimespec(1600000000, 0);
    const Date late = dateFromTimespec(1650000000, 250);
    for (const char* path : {"a/tracked/inner/x", "a/tracked/y", "a/tracked/linked", "a/tracked/inner",
                             "a/sibling", "b/file", "b", "a"}) {
        setModified(root / path, early);
    }
    setModified(root / "a/tracked", late); // its own date, as listed in its parent

    // b and b/file are both tracked and one contains the other; each must receive its own entry,
    // with the file's bytes counted in both.
    const std::unordered_set<std::string> tracking{(root / "a/tracked").native(), (root / "b/file").native(),
                                                   (root / "b").native()};
    auto report = runPass({root}, tracking, std::nullopt, 3);
    // The hard-linked file frees nothing.
    EXPECT_EQ(report.tracked.at((root / "a/tracked").native()),
              allocated(root / "a/tracked/inner/x") + allocated(root / "a/tracked/y"));
    // All entries inside carry the earlier date, so this one can come only from the tracked folder
    // itself.
    EXPECT_EQ(report.newest.at((root / "a/tracked").native()), late);
    // The parent's batch (holding the other link) is flushed before the tracked folder is walked. Folder
    // sizes hold the folders' own blocks; what removal frees does not.
    EXPECT_EQ(report.folders.at((root / "a/tracked").native()),
              allocated(root / "a/tracked/inner/x") + allocated(root / "a/tracked/y") +
                  allocated(root / "a/tracked") + allocated(root / "a/tracked/inner"));
    EXPECT_EQ(report.folders.at((root / "a/tracked/inner").native()),
              allocated(root / "a/tracked/inner/x") + allocated(root / "a/tracked/inner"));
    EXPECT_EQ(report.tracked.at((root / "b/file").native()), allocated(root / "b/file"));
    EXPECT_EQ(report.newest.at((root / "b/file").native()), early);
    EXPECT_EQ(report.tracked.at((root / "b").native()), allocated(root / "b/file"));
    EXPECT_EQ(report.tracked.size(), 3u);
    EXPECT_EQ(report.sizes.at(root), expectedBytes(root));

    // A tracked root file frees its allocated size here (no clones on this volume).
    auto fileRoot = runPass({root / "b/file"}, {(root / "b/file").native()});
    EXPECT_EQ(fileRoot.tracked.at((root / "b/file").native()), allocated(root / "b/file"));
}

TEST(FileScanner, TrackedPathsMustBeRealPaths) {
    TempDir dir;
    writeFileOfSize(dir / "real/folder/data", 5000);
    fs::create_directory_symlink(dir / "real", dir / "alias");
    // A link in the middle of a root path is followed, unlike a root that is itself a link. The
    // walk works, but tracked paths are matched by their resolved form, so the alias spelling
    // finds nothing.
    auto through = runPass({dir / "alias/folder"}, {(dir / "alias/folder").native()});
    EXPECT_TRUE(through.tracked.empty());
    EXPECT_EQ(through.sizes.at(dir / "alias/folder"),
              allocated(dir / "real/folder/data") + allocated(dir / "real/folder"));

    // The root may keep its alias spelling as long as the tracked path goes through realPath
    // first. The result is then stored under the resolved path, while sizes keeps the path as
    // given.
    auto real = runPass({dir / "alias/folder"}, {FileScanner::realPath(dir / "alias/folder")});
    EXPECT_EQ(real.tracked.at((dir / "real/folder").native()), allocated(dir / "real/folder/data"));
}

TEST(FileScanner, OddNamesAreFoundByTheirBytes) {
    TempDir dir;
    // 0xff never occurs in UTF-8, and 0xc3 opens a two-byte sequence that "(" cannot complete. Any
    // conversion to text and back could change the name and lose the match.
    const std::string name = "line\none\xff\xc3(";
    writeFileOfSize(dir.path() / "root" / name / name, 60000);
    const fs::path file = dir.path() / "root" / name / name;
    auto report = runPass({dir / "root"}, {file.native(), (dir.path() / "root" / name).native()}, 1);
    EXPECT_EQ(report.tracked.at(file.native()), allocated(file));
    EXPECT_EQ(report.tracked.at((dir.path() / "root" / name).native()), allocated(file));
    EXPECT_TRUE(report.largeFiles.contains(file));
}

TEST(FileScanner, RealPathResolvesLinksOrKeepsThePath) {
    TempDir dir;
    fs::create_directories(dir / "real/inner");
    fs::create_directory_symlink(dir / "real", dir / "alias");
    // The temporary folder may itself be reached through a link, so the expected paths are built
    // from its resolved form.
    const std::string base = FileScanner::realPath(dir.path());
    EXPECT_EQ(FileScanner::realPath(dir / "alias/inner"), base + "/real/inner");
    EXPECT_EQ(FileScanner::realPath(dir / "alias/../real/./inner"), base + "/real/inner");
    // A path that does not exist cannot be resolved and comes back as it was, without an error.
    EXPECT_EQ(FileScanner::realPath(dir / "missing/x"), (dir / "missing/x").native());
}

TEST(FileScanner, FirstFlushReportsAndLaterOnesWaitTheInterval) {
    TempDir dir;
    // With a flush at every 256 entries, 600 files in one folder give several flushes, so there
    // are later ones for the interval to hold back.
    for (int i = 0; i < 600; ++i) {
        writeFile(dir / ("root/f" + std::to_string(i)), "x");
    }
    std::vector<std::string> paths;
    std::mutex lock;
    FileScanner scanner{std::chrono::hours(1)};
    scanner.runPass({dir / "root"}, {}, std::nullopt, 0, {}, [&](const std::string& path, std::int64_t) {
        std::lock_guard guard(lock);
        paths.push_back(path);
    });
    // The first flush reports at once and names the root. An hour's interval silences the rest,
    // and the end of the pass sends no extra report.
    EXPECT_EQ(paths, std::vector<std::string>{(dir / "root").native()});
}

TEST(FileScanner, CancellationEndsThePassWithoutAReport) {
    TempDir dir;
    for (int i = 0; i < 3000; ++i) {
        writeFile(dir / ("root/big-folder/f" + std::to_string(i)), "x");
    }
    for (int i = 0; i < 30; ++i) {
        writeFile(dir / ("root/sub" + std::to_string(i) + "/f"), "x");
    }
    std::stop_source stop;
    // Atomic because walking tasks may run the callback at the same time.
    std::atomic<int> reportsAfterStop{0};
    FileScanner scanner{std::chrono::nanoseconds(0)};
    EXPECT_THROW(scanner.runPass(
                     {dir / "root", dir / "root/big-folder"}, {}, std::nullopt, 3, {},
                     [&](const std::string&, std::int64_t) {
                         // The check comes before the request, so the call that first asks for the
                         // stop is not counted as late. Asking again on later calls has no effect.
                         if (stop.stop_requested()) {
                             ++reportsAfterStop;
                         }
                         stop.request_stop();
                     },
                     stop.get_token()),
                 Cancelled);
    // Each running listing stops within 512 entries: at most two more flushes of 256 per walking task.
    EXPECT_LE(reportsAfterStop.load(), 2 * 9 * 2);
}

TEST(FileScanner, UnreadableFoldersAsAnOrdinaryUser) {
    TempDir dir;
    // The child runs under another user and could not enter the temporary folder without this.
    // Root ignores permission bits, so the closed folders would be readable without the change of
    // user.
    openUp(dir);
    const fs::path root = dir / "root";
    writeFileOfSize(root / "open/file", 6000);
    writeFileOfSize(root / "open/closed/secret", 6000);
    writeFileOfSize(root / "closed-top/secret", 6000);
    writeFileOfSize(dir / "locked/secret", 6000);
    for (const char* path : {"root/open/closed", "root/closed-top", "locked"}) {
        ::chmod((dir / path).c_str(), 0000);
    }
    const std::int64_t open = allocated(root / "open/file");
    auto answer = runAsNobody([&] {
        auto report = runPass({root, dir / "locked"}, {}, std::nullopt, 3);
        std::ostringstream out;
        // The values go back as one line of text, and their order must match the string built at
        // the end of the test.
        out << report.sizes.at(root) << " " << report.sizes.at(dir / "locked") << " "
            << report.deniedDirectories << " " << report.unreadableRoots.size() << " "
            << report.unreadableRoots.contains(dir / "locked") << " "
            << report.folders.at((root / "open/closed").native()) << " "
            << report.folders.at((root / "closed-top").native());
        return out.str();
    });
    if (!answer) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    // An unreadable folder still has its own blocks; an unreadable root measures 0.
    const std::int64_t closed = allocated(root / "open/closed");
    const std::int64_t closedTop = allocated(root / "closed-top");
    const std::int64_t folders = allocated(root) + allocated(root / "open") + closed + closedTop;
    // The fields are the root's size, 0 for locked, 2 denied folders, 1 unreadable root, 1
    // confirming it is locked, and the blocks of both closed folders. An unreadable root is thus
    // not included in the denied count.
    EXPECT_EQ(*answer, std::to_string(open + folders) + " 0 2 1 1 " + std::to_string(closed) + " " +
                           std::to_string(closedTop));
}

TEST(FileScanner, MountPointInsideARootIsLeftAlone) {
    TempDir dir;
    const fs::path root = dir / "root";
    writeFileOfSize(root / "file", 5000);
    fs::create_directories(root / "sub/mnt");
    // Creating sub/mnt gave these folders current dates. Setting them all to one older value
    // leaves the mounted volume as the only possible source of a later one.
    setModified(root / "file", dateFromTimespec(1600000000, 0));
    setModified(root / "sub", dateFromTimespec(1600000000, 0));
    setModified(root, dateFromTimespec(1600000000, 0));
    auto status = exitCodeWithTmpfs({root / "sub/mnt"}, "size=4m", [&] {
        writeFileOfSize(root / "sub/mnt/inside", 1 << 20);
        setModified(root / "sub/mnt", dateFromTimespec(2000000000, 0));
        // A minimum of 1 would list the file inside the mount too, and depth 3 reaches sub/mnt at
        // level 2, so either showing up means the walk crossed onto the other volume.
        auto report = runPass({root}, {root.native()}, 1, 3);
        bool ok =
            report.sizes.at(root) == allocated(root / "file") + allocated(root) + allocated(root / "sub") &&
            report.largeFiles.size() == 1 &&
            report.newest.at(root.native()) == dateFromTimespec(1600000000, 0) &&
            !report.folders.contains((root / "sub/mnt").native());
        return ok ? 0 : 1;
    });
    if (!status) {
        GTEST_SKIP() << "no private tmpfs mount here";
    }
    EXPECT_EQ(*status, 0);
}

TEST(FileScanner, FolderRemovedDuringTheWalk) {
    TempDir dir;
    const fs::path root = dir / "root";
    for (int i = 0; i < 40; ++i) {
        writeFileOfSize(root / ("sub" + std::to_string(i)) / "a/b/f", 4096);
    }
    const std::int64_t each = allocated(root / "sub0/a/b/f");
    // Subtracting the 40 equal files from the total leaves the folders' own blocks, measured while
    // the tree is still whole.
    const std::int64_t folders = expectedBytes(root) - 40 * each;
    std::atomic<bool> removed{false};
    FileScanner scanner{std::chrono::nanoseconds(0)};
    auto report = scanner.runPass({root}, {}, std::nullopt, 3, {}, [&](const std::string&, std::int64_t) {
        // exchange returns the old value, so just one callback does the removal even if several
        // overlap. The error_code overloads keep a failed removal from throwing out of the
        // callback.
        if (!removed.exchange(true)) {
            std::error_code ignored;
            fs::remove_all(root / "sub39", ignored);
            fs::remove_all(root / "sub38/a", ignored);
        }
    });
    EXPECT_TRUE(removed.load());
    const std::int64_t bytes = report.sizes.at(root);
    // How much of sub38 and sub39 was measured before they went is a matter of timing, so only
    // bounds hold. With 4096 bytes per file, the 38 untouched ones give at least 155648; the upper
    // bound is the complete tree.
    EXPECT_GE(bytes, 38 * each);
    EXPECT_LE(bytes, 40 * each + folders);
    // A folder that has vanished is not one that refused access, so it must not raise the denied
    // count.
    EXPECT_EQ(report.deniedDirectories, 0);
}

TEST(FileScanner, FolderSizesEqualDu) {
    // Many small folders: their own blocks are a large part of what they hold.
    TempDir dir;
    const fs::path root = dir / "root";
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 6; ++j) {
            const fs::path folder = root / ("d" + std::to_string(i)) / ("e" + std::to_string(j));
            writeFileOfSize(folder / "f", 100 * static_cast<std::size_t>(i * 6 + j + 1));
            fs::create_directories(folder / "empty/deeper");
        }
    }
    // Many entries make a folder take more than one block.
    for (int i = 0; i < 300; ++i) {
        writeFile(root / "wide" / ("a-rather-long-file-name-to-fill-the-folder-" + std::to_string(i)), "");
    }
    writeFileOfSize(root / "linked", 5000);
    // Both links sit directly in the root on purpose. A deeper folder's entry counts each link
    // listed in it, whereas du counts the inode once, so moving the pair down would make the two
    // disagree.
    fs::create_hard_link(root / "linked", root / "linked-too"); // counts once, in either tool

    auto report = runPass({root}, {}, std::nullopt, 2);
    // -B1 prints allocated sizes in bytes, and the depth must equal the one given to runPass. The
    // single quotes protect the path from the shell as long as it contains no quote itself.
    FILE* du = ::popen(("du -B1 --max-depth=2 '" + root.native() + "'").c_str(), "r");
    ASSERT_NE(du, nullptr);
    std::map<std::string, std::int64_t> expected;
    char line[4096];
    while (std::fgets(line, sizeof line, du) != nullptr) {
        std::string text(line);
        const std::size_t tab = text.find('\t');
        ASSERT_NE(tab, std::string::npos);
        // Each line is a size, a tab, the path and a newline, and the 2 removes the tab and the
        // newline. For "4096\t/r\n" the tab is at 4 and the length is 8, leaving 2 characters,
        // "/r".
        expected[text.substr(tab + 1, text.size() - tab - 2)] = std::stoll(text.substr(0, tab));
    }
    ASSERT_EQ(::pclose(du), 0);
    // Each of the 12 d folders brings itself and its 6 e folders, making 84; wide and the root
    // bring it to 86. The empty folders start at level 3 and are not printed.
    EXPECT_EQ(expected.size(), 12u * 7 + 2);
    EXPECT_EQ(report.sizes.at(root), expected.at(root.native()));
    EXPECT_EQ(report.folders.size(), expected.size());
    // Together with the equal counts above, finding each du path in the report proves that both
    // list the same folders, with no extra ones on either side.
    for (const auto& [path, bytes] : expected) {
        auto found = report.folders.find(path);
        EXPECT_TRUE(found != report.folders.end() && found->second == bytes) << path << " du " << bytes;
    }
}
