// The walking tasks of a root share its folders; whatever the split, the report must be the one a single
// task gives. Random trees (seeded) with hard links across subtrees, tracked folders and files at several
// depths, known folders, unreadable folders and a mount point inside.
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Scan/FileScanner.h"
#include "Wrenbase/Scan/PrivateSize.h"
#include "Wrenbase/Scan/WalkCrew.h"

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// Every field of a report as sorted text, so that two reports compare (and differ) line by line.
std::string describe(const ScanReport& report) {
    std::ostringstream out;
    for (const auto& [root, bytes] : report.sizes) {
        out << "size " << root.native() << " " << bytes << "\n";
    }
    std::map<std::string, std::int64_t> tracked(report.tracked.begin(), report.tracked.end());
    for (const auto& [path, bytes] : tracked) {
        out << "tracked " << path << " " << bytes << "\n";
    }
    std::map<std::string, Date> newest(report.newest.begin(), report.newest.end());
    for (const auto& [path, date] : newest) {
        out << "newest " << path << " " << date.time_since_epoch().count() << "\n";
    }
    for (const auto& [path, bytes] : report.largeFiles) {
        out << "large " << path.native() << " " << bytes << "\n";
    }
    out << "denied " << report.deniedDirectories << "\n";
    for (const auto& root : report.unreadableRoots) {
        out << "unreadable " << root.native() << "\n";
    }
    std::map<std::string, std::int64_t> folders(report.folders.begin(), report.folders.end());
    for (const auto& [path, bytes] : folders) {
        out << "folder " << path << " " << bytes << "\n";
    }
    return out.str();
}

struct Scene {
    std::vector<fs::path> roots;
    std::unordered_set<std::string> tracking;
    std::unordered_map<std::string, std::int64_t> known;
    std::vector<fs::path> closed;    // folders an ordinary user may not list
    std::vector<fs::path> mounts;    // folders that become mount points
    std::vector<fs::path> everyFile; // for the tests' own checks
};

// A random tree under `top`: `files` files in folders up to six levels deep, spread over 12 first-level
// folders, or with 90 % of them under the first one when `lopsided`.
Scene randomTree(const fs::path& top, unsigned seed, bool lopsided, int files = 700) {
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Scene scene;
    const fs::path root = top / "root";
    std::vector<std::pair<fs::path, int>> folders; // path, level
    for (int i = 0; i < 12; ++i) {
        folders.emplace_back(root / ("top" + std::to_string(i)), 1);
        fs::create_directories(folders.back().first);
    }
    // Grow each first-level folder's branch; the first one gets most of the folders when lopsided.
    for (int i = 0; i < 100; ++i) {
        int branch = lopsided && below(10) < 9 ? 0 : below(12);
        std::vector<std::size_t> inBranch;
        const std::string prefix = (root / ("top" + std::to_string(branch))).native();
        for (std::size_t f = 0; f < folders.size(); ++f) {
            if (folders[f].second < 6 && folders[f].first.native().starts_with(prefix)) {
                inBranch.push_back(f);
            }
        }
        auto [parent, level] =
            folders[inBranch[static_cast<std::size_t>(below(static_cast<int>(inBranch.size())))]];
        fs::path sub = parent / ("d" + std::to_string(i));
        fs::create_directories(sub);
        folders.emplace_back(sub, level + 1);
    }
    const Date base = dateFromTimespec(1600000000, 0);
    for (int i = 0; i < files; ++i) {
        std::size_t folder = lopsided && below(10) < 9
                                 ? static_cast<std::size_t>(below(static_cast<int>(folders.size())))
                                 : static_cast<std::size_t>(below(static_cast<int>(folders.size())));
        if (lopsided) {
            // Nine in ten files go below the first first-level folder.
            const std::string heavy = (root / "top0").native();
            for (int tries = 0;
                 tries < 20 && (below(10) < 9) != folders[folder].first.native().starts_with(heavy);
                 ++tries) {
                folder = static_cast<std::size_t>(below(static_cast<int>(folders.size())));
            }
        }
        fs::path file = folders[folder].first / ("f" + std::to_string(i));
        writeFileOfSize(file, static_cast<std::size_t>(below(3) == 0 ? 0 : below(20000)));
        setModified(file, base + std::chrono::seconds(below(1000000)));
        scene.everyFile.push_back(file);
    }
    // Hard links across subtrees, some of them three times linked.
    for (int i = 0; i < 40; ++i) {
        const fs::path& target = scene.everyFile[static_cast<std::size_t>(below(files))];
        fs::path at = folders[static_cast<std::size_t>(below(static_cast<int>(folders.size())))].first /
                      ("hl" + std::to_string(i));
        std::error_code ignored;
        fs::create_hard_link(target, at, ignored);
    }
    fs::create_directory_symlink(root / "top1", root / "top2" / "loop");
    for (auto& [folder, level] : folders) {
        setModified(folder, base + std::chrono::seconds(below(2000000)));
    }
    // Tracked folders at every depth, a few tracked files, and one known folder.
    for (int i = 0; i < 12; ++i) {
        scene.tracking.insert(FileScanner::realPath(
            folders[static_cast<std::size_t>(below(static_cast<int>(folders.size())))].first));
    }
    for (int i = 0; i < 5; ++i) {
        scene.tracking.insert(FileScanner::realPath(scene.everyFile[static_cast<std::size_t>(below(files))]));
    }
    scene.known.emplace(FileScanner::realPath(folders[static_cast<std::size_t>(12 + below(88))].first),
                        123456);
    // Folders to close for an ordinary user, and one to mount over (both away from the known folder).
    for (int i = 0; i < 3; ++i) {
        scene.closed.push_back(
            folders[static_cast<std::size_t>(below(static_cast<int>(folders.size())))].first);
    }
    scene.mounts.push_back(folders[static_cast<std::size_t>(12 + below(88))].first / "mounted");
    fs::create_directories(scene.mounts.back());
    // The whole tree, one of its subtrees again (nested roots) and a hard-linked file as a root of its own.
    scene.roots = {root, root / "top0", scene.everyFile.front()};
    std::error_code ignored;
    fs::create_hard_link(scene.everyFile.front(), root / "top3" / "root-file-link", ignored);
    return scene;
}

ScanReport pass(const Scene& scene, int depth) {
    FileScanner scanner{std::chrono::milliseconds(50)};
    return scanner.runPass(scene.roots, scene.tracking, 15000, depth, scene.known, {});
}

// Empty when the one-task walk and three shared walks give the same report, else what differs.
std::string compareWalks(const Scene& scene, int depth) {
    std::string single;
    {
        OneWalkingTask one;
        single = describe(pass(scene, depth));
    }
    for (int run = 0; run < 3; ++run) {
        std::string shared = describe(pass(scene, depth));
        if (shared != single) {
            return "one task:\n" + single + "\nshared:\n" + shared;
        }
    }
    return {};
}

struct Shape {
    unsigned seed;
    bool lopsided;
    int depth;
};

class SharingWalk : public ::testing::TestWithParam<Shape> {};

} // namespace

TEST_P(SharingWalk, GivesTheReportOfASingleTask) {
    TempDir dir;
    const Scene scene = randomTree(dir.path(), GetParam().seed, GetParam().lopsided);
    const std::string difference = compareWalks(scene, GetParam().depth);
    EXPECT_EQ(difference, "");

    // The report is the true one, not just a stable one: every byte once, links once.
    const ScanReport report = pass(scene, GetParam().depth);
    std::set<std::pair<dev_t, ino_t>> seen;
    std::int64_t expected = 123456 + allocated(scene.roots.front());
    for (auto it = fs::recursive_directory_iterator(scene.roots.front());
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && scene.known.contains(FileScanner::realPath(it->path()))) {
            it.disable_recursion_pending(); // counted by its known size
            continue;
        }
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) &&
            seen.insert({info.st_dev, info.st_ino}).second) {
            expected += static_cast<std::int64_t>(info.st_blocks) * 512;
        }
    }
    EXPECT_EQ(report.sizes.at(scene.roots.front()), expected);
}

INSTANTIATE_TEST_SUITE_P(RandomTrees, SharingWalk,
                         ::testing::Values(Shape{1, true, 3}, Shape{2, false, 3}, Shape{3, true, 6},
                                           Shape{4, false, 1}, Shape{5, true, 0}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.lopsided ? "Lopsided" : "Balanced") + "Seed" +
                                    std::to_string(info.param.seed) + "Depth" +
                                    std::to_string(info.param.depth);
                         });

TEST(SharingWalk, TwoPassesAtOnceGiveTheSameReport) {
    TempDir dir;
    const Scene scene = randomTree(dir.path(), 7, true);
    std::string single;
    {
        OneWalkingTask one;
        single = describe(pass(scene, 3));
    }
    std::string first;
    std::string second;
    std::thread other([&] { second = describe(pass(scene, 3)); });
    first = describe(pass(scene, 3));
    other.join();
    EXPECT_EQ(first, single);
    EXPECT_EQ(second, single);
}

TEST(SharingWalk, UnreadableFoldersAsAnOrdinaryUser) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    Scene scene = randomTree(dir.path(), 11, true);
    for (const fs::path& folder : scene.closed) {
        ::chmod(folder.c_str(), 0000);
    }
    auto answer = runAsNobody([&] {
        std::string difference = compareWalks(scene, 3);
        return difference.empty() ? "same, denied " + std::to_string(pass(scene, 3).deniedDirectories)
                                  : difference;
    });
    if (!answer) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    EXPECT_TRUE(answer->starts_with("same, denied ")) << *answer;
    EXPECT_NE(*answer, "same, denied 0");
}

TEST(SharingWalk, MountPointInsideIsLeftAlone) {
    TempDir dir;
    Scene scene = randomTree(dir.path(), 13, false);
    auto status = exitCodeWithTmpfs(scene.mounts, "size=4m", [&] {
        writeFileOfSize(scene.mounts.front() / "inside", 1 << 20);
        const std::string difference = compareWalks(scene, 3);
        if (!difference.empty()) {
            std::fprintf(stderr, "%s\n", difference.c_str());
            return 1;
        }
        return pass(scene, 3).largeFiles.contains(scene.mounts.front() / "inside") ? 2 : 0;
    });
    if (!status) {
        GTEST_SKIP() << "no private tmpfs mount here";
    }
    EXPECT_EQ(*status, 0);
}

namespace {

// The private size the file system reports for one file (what removing it frees).
std::optional<std::int64_t> privateBytes(const fs::path& file) {
    return PrivateSize::read(file.c_str());
}

// Runs `work` with an image of file system `type` loop-mounted at `dir`/mnt in a private mount namespace.
// Answers "skip: " and why when the image cannot be made or mounted here.
std::string onImage(const TempDir& dir, const std::string& type,
                    const std::function<std::string(const fs::path&)>& work) {
    const fs::path image = dir / (type + ".img");
    const fs::path mount = dir / "mnt";
    fs::create_directories(mount);
    { std::ofstream create(image); }
    fs::resize_file(image, 320u << 20);
    const std::string make = "mkfs." + type + " -q -f " + image.native() + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        return "skip: mkfs." + type + " failed or is missing";
    }
    auto answer = runInPrivateMountNamespace([&] {
        const std::string command = "mount -o loop " + image.native() + " " + mount.native() + " 2>&1";
        if (std::system(command.c_str()) != 0) {
            return std::string("skip: cannot loop-mount a ") + type + " image here";
        }
        std::string result = work(mount);
        std::system(("umount " + mount.native()).c_str());
        return result;
    });
    return answer ? *answer : "skip: no private mount namespace here";
}

} // namespace

TEST(SharingWalk, SharingFactsCountInsideTrackedFoldersOnly) {
    for (const std::string type : {"btrfs", "xfs"}) {
        SCOPED_TRACE(type);
        TempDir dir;
        std::string answer = onImage(dir, type, [](const fs::path& mnt) -> std::string {
            const fs::path root = mnt / "root";
            const fs::path tracked = root / "a/b/tracked";
            writeFileOfSize(root / "outside/original", 256 << 10, 'o');
            writeFileOfSize(tracked / "own", 64 << 10, 'w');
            fs::create_directories(root / "parent");
            auto reflink = [](const fs::path& from, const fs::path& to) {
                return std::system(("cp --reflink=always " + from.native() + " " + to.native()).c_str()) == 0;
            };
            if (!reflink(root / "outside/original", tracked / "copy") ||
                !reflink(root / "outside/original", tracked / "partial") ||
                !reflink(root / "outside/original", root / "outside/copy") ||
                !reflink(root / "outside/original", root / "parent/tracked-file")) {
                return "skip: no reflinks here";
            }
            // Half of one clone rewritten: that half becomes its own.
            {
                int fd = ::open((tracked / "partial").c_str(), O_WRONLY | O_CLOEXEC);
                std::string half(128 << 10, 'p');
                ssize_t written = ::pwrite(fd, half.data(), half.size(), 0);
                ::fsync(fd);
                ::close(fd);
                if (written != static_cast<ssize_t>(half.size())) {
                    return "pwrite failed";
                }
            }
            std::system("sync");
            Scene scene;
            scene.roots = {root};
            scene.tracking = {FileScanner::realPath(tracked),
                              FileScanner::realPath(root / "parent/tracked-file")};
            const std::string difference = compareWalks(scene, 3);
            if (!difference.empty()) {
                return difference;
            }
            const ScanReport report = pass(scene, 3);
            const auto partial = privateBytes(tracked / "partial");
            if (!partial || *partial <= 0 || *partial >= allocated(tracked / "partial")) {
                return "the clone's private size is not partial: " + std::to_string(partial.value_or(-1));
            }
            std::ostringstream out;
            out << report.tracked.at(FileScanner::realPath(tracked)) << " "
                << report.tracked.at(FileScanner::realPath(root / "parent/tracked-file")) << " "
                << report.sizes.at(root);
            std::ostringstream expected;
            std::int64_t every = 0;
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                if (entry.is_regular_file()) {
                    every += allocated(entry.path());
                }
            }
            expected << allocated(tracked / "own") + *partial << " 0 " << every;
            return out.str() == expected.str() ? "ok" : out.str() + " instead of " + expected.str();
        });
        if (answer.starts_with("skip: ")) {
            GTEST_SKIP() << answer.substr(6);
        }
        EXPECT_EQ(answer, "ok");
    }
}

TEST(SharingWalk, CancellationEndsEveryTaskWithin512Entries) {
    TempDir dir;
    // Everything under one first-level folder, so that all the tasks of the root share it.
    for (int folder = 0; folder < 24; ++folder) {
        for (int i = 0; i < 200; ++i) {
            writeFile(dir / ("root/only/sub" + std::to_string(folder) + "/f" + std::to_string(i)), "x");
        }
    }
    std::stop_source stop;
    std::atomic<int> reportsAfterStop{0};
    FileScanner scanner{std::chrono::nanoseconds(0)};
    std::atomic<int> reports{0};
    EXPECT_THROW(scanner.runPass(
                     {dir / "root"}, {}, std::nullopt, 3, {},
                     [&](const std::string&, std::int64_t) {
                         if (stop.stop_requested()) {
                             ++reportsAfterStop;
                         } else if (++reports == 3) {
                             stop.request_stop();
                         }
                     },
                     stop.get_token()),
                 Cancelled);
    // Each of the 8 tasks stops within 512 entries: at most two more flushes of 256 each.
    EXPECT_LE(reportsAfterStop.load(), 2 * 8);
}
