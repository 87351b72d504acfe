#include "WrenbaseDirect/TempFilesFinder.h"
#include "Platform/Confstr.h"
#include "Support/ChildProcess.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"
#include "Wrenbase/Cancelled.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace TestSupport;
using Wrenbase::CleanupCandidate;
using Wrenbase::Date;
using WrenbaseDirect::TempFilesFinder;
namespace fs = std::filesystem;

namespace {

const Date tempNow = Wrenbase::dateFromTimespec(1'700'000'000, 0);
const Date cutoff = tempNow - std::chrono::hours(24);
const Date old = cutoff - std::chrono::hours(1);

TempFilesFinder finder(std::vector<TempFilesFinder::Root> roots) {
    return TempFilesFinder(24, std::move(roots), [] { return tempNow; });
}

// A folder holding one file of `size` bytes, every date `date`.
void idleFolder(const fs::path& path, std::size_t size, Date date = old) {
    writeFileOfSize(path / "data", size);
    setModifiedTree(path, date);
}

std::string describe(const std::vector<CleanupCandidate>& candidates) {
    std::string text;
    for (const CleanupCandidate& candidate : candidates) {
        text += candidate.url.filename().native() + " " + std::string(Wrenbase::toRaw(candidate.cost)) +
                (candidate.preselected ? " preselected" : "") + "\n";
    }
    return text;
}

} // namespace

TEST(TempFilesFinder, OffersIdleItemsOfTheUserLargestFirst) {
    TempDir dir;
    const fs::path tmp = dir / "tmp";
    const fs::path cache = dir / "cache";
    idleFolder(tmp / "big", 3'000'000);
    writeFileOfSize(tmp / "file.bin", 2'500'000);
    setModified(tmp / "file.bin", old);
    // Allocated bytes decide: just below and just at the minimum.
    idleFolder(tmp / "small", 244 * 4096);
    idleFolder(tmp / "enough", 245 * 4096);
    if (allocated(tmp / "small/data") >= TempFilesFinder::minimumBytes ||
        allocated(tmp / "enough/data") != 245 * 4096) {
        GTEST_SKIP() << "this file system does not allocate in 4 KiB blocks";
    }
    // Everything at the cutoff is idle; one item a second later is not.
    idleFolder(tmp / "atCutoff", 1'500'000, cutoff);
    idleFolder(tmp / "fresh", 2'000'000);
    writeFileOfSize(tmp / "fresh/deeper/new", 10);
    setModified(tmp / "fresh/deeper/new", cutoff + std::chrono::seconds(1));
    setModified(tmp / "fresh/deeper", old);
    setModified(tmp / "fresh", old);
    // Skipped by name, whatever they are.
    for (const char* name : {".hidden", "x.sock", "launchd.1234", "TemporaryItems", "com.apple.foo",
                             "com.crowdstrike.falcon", "com.jamf.agent"}) {
        idleFolder(tmp / name, 2'000'000);
    }
    // Not the user's, or not a file or folder.
    idleFolder(tmp / "foreign", 2'000'000);
    ASSERT_EQ(::lchown((tmp / "foreign").c_str(), 65534, 65534), 0);
    fs::create_directory_symlink(tmp / "big", tmp / "link");
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    setModified(tmp / "fifo", old);
    setModified(tmp, old);
    // The cache root offers only the names it lists, even those with skipped beginnings.
    idleFolder(cache / "com.apple.metal", 2'000'000);
    idleFolder(cache / "other", 2'000'000);

    auto candidates = finder({{tmp, std::nullopt},
                              {cache, std::set<std::string>{"clang", "com.apple.metal"}},
                              {dir / "missing", std::nullopt}})
                          .find();
    EXPECT_EQ(describe(candidates), "big automatic preselected\n"
                                    "file.bin automatic preselected\n"
                                    "com.apple.metal automatic preselected\n"
                                    "atCutoff automatic preselected\n"
                                    "enough automatic preselected\n");
    for (const CleanupCandidate& candidate : candidates) {
        SCOPED_TRACE(candidate.url);
        EXPECT_EQ(candidate.kind, Wrenbase::CleanupKind::tempFiles);
        EXPECT_EQ(candidate.lastUsed, candidate.url.filename() == "atCutoff" ? cutoff : old);
        EXPECT_FALSE(candidate.ownerBundleID);
        EXPECT_FALSE(candidate.stamp);
        EXPECT_TRUE(candidate.companions.empty());
    }
    ASSERT_EQ(candidates.size(), 5u);
    EXPECT_EQ(candidates[1].bytes, allocated(tmp / "file.bin"));
    EXPECT_EQ(candidates[4].bytes, allocated(tmp / "enough/data"));
}

TEST(TempFilesFinder, SharedTemporaryFolderItemsAreKeptForTheUserToChoose) {
    // The shared folder is found by its exact path: look at it from inside a changed root.
    TempDir dir;
    idleFolder(dir / "private/tmp/build", 2'000'000);
    idleFolder(dir / "private/tmp/daemon", 2'000'000);
    ASSERT_EQ(::chown((dir / "private/tmp/daemon").c_str(), 65534, 65534), 0);
    idleFolder(dir / "user/T/work", 3'000'000);
    std::string answer = runInChild([&]() -> std::string {
        if (::chroot(dir.path().c_str()) != 0 || ::chdir("/") != 0) {
            return "skip: no chroot here";
        }
        std::string text;
        for (const char* shared : {"/private/tmp", "/private/tmp/"}) {
            text += describe(finder({{shared, std::nullopt}, {"/user/T/", std::nullopt}}).find());
        }
        return text;
    });
    if (answer.starts_with("skip:")) {
        GTEST_SKIP() << answer;
    }
    EXPECT_EQ(answer, "work automatic preselected\nbuild irreversible\n"
                      "work automatic preselected\nbuild irreversible\n");
}

TEST(TempFilesFinder, StopsBeforeTheNextChildWhenCancelled) {
    TempDir dir;
    idleFolder(dir / "tmp/one", 2'000'000);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(finder({{dir / "tmp", std::nullopt}}).find(stop.get_token()), Wrenbase::Cancelled);
    // Nothing to examine, nothing to stop.
    EXPECT_TRUE(finder({{dir / "missing", std::nullopt}}).find(stop.get_token()).empty());
}

TEST(TempFilesFinder, ItemsTheUserCannotWalkOrDoesNotOwn) {
    TempDir dir;
    const fs::path tmp = dir / "tmp";
    idleFolder(tmp / "mine", 2'000'000);
    idleFolder(tmp / "mixed", 2'000'000);
    idleFolder(tmp / "mixed/locked", 10);
    idleFolder(tmp / "system", 2'000'000);
    for (const char* part : {"mine", "mine/data", "mixed", "mixed/data"}) {
        ASSERT_EQ(::chown((tmp / part).c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod((tmp / "mixed/locked").c_str(), 0700), 0);
    setModifiedTree(tmp, old);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // The folder is the user's own private one; a folder of someone else's keeps the shared folders' rules.
    ASSERT_EQ(::chown(tmp.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(tmp.c_str(), 0755), 0);

    auto answer = runAsNobody([&] { return describe(finder({{tmp, std::nullopt}}).find()); });
    if (!answer) {
        GTEST_SKIP() << "cannot drop privileges";
    }
    EXPECT_EQ(*answer, "mine automatic preselected\n");
}

// A temporary folder others may write to is searched as the shared folders are: the user's items there are
// offered unticked, as what may be another's work, and a session's name is left alone.
TEST(TempFilesFinder, AFolderOthersMayWriteToIsSearchedAsTheSharedOnesAre) {
    TempDir dir;
    const fs::path open = dir / "open";
    idleFolder(open / "mine", 3'000'000);
    idleFolder(open / "systemd-private-x", 2'000'000);
    fs::permissions(open, fs::perms::all);
    EXPECT_EQ(describe(finder({{open, std::nullopt}}).find()), "mine irreversible\n");
    fs::permissions(open, fs::perms::owner_all);
    EXPECT_EQ(describe(finder({{open, std::nullopt}}).find()),
              "mine automatic preselected\nsystemd-private-x automatic preselected\n");
}

// What a folder a variable moved holds is offered with the variable's name, never preselected, whoever's
// folder it is.
TEST(TempFilesFinder, AMovedFolderIsSearchedButNothingInItIsPreselected) {
    TempDir dir;
    const fs::path own = dir / "own";
    idleFolder(own / "thesis", 3'000'000);
    fs::permissions(own, fs::perms::owner_all);
    const auto found = finder({{own, std::nullopt, "TMPDIR"}}).find();
    EXPECT_EQ(describe(found), "thesis automatic\n");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found.front().movedBy, "TMPDIR");
    EXPECT_EQ(finder({{own, std::nullopt}}).find().front().movedBy, std::nullopt);
}

TEST(TempFilesFinder, DefaultRootsFollowThePerUserFolders) {
    TempDir dir;
    fs::create_directory(dir / "cache");
    ScopedEnvironment cache("XDG_CACHE_HOME", (dir / "cache").c_str());
    const TempFilesFinder::Root shared{"/private/tmp", std::nullopt};
    const TempFilesFinder::Root tmp{"/tmp", std::nullopt};
    const TempFilesFinder::Root varTmp{"/var/tmp", std::nullopt};
    // A cache folder a variable moved away from ~/.cache is searched, its items never preselected.
    const TempFilesFinder::Root caches{(dir / "cache/").native(),
                                       std::set<std::string>{"clang", "com.apple.metal", "com.apple.metalfe"},
                                       "XDG_CACHE_HOME"};
    {
        // A private temporary folder inside /tmp, as login managers make one, is a default place.
        fs::create_directory(dir / "tmp");
        fs::permissions(dir / "tmp", fs::perms::owner_all);
        ScopedEnvironment temporary("TMPDIR", (dir / "tmp").c_str());
        EXPECT_EQ(TempFilesFinder::defaultRoots(),
                  (std::vector<TempFilesFinder::Root>{
                      shared, tmp, varTmp, {(dir / "tmp/").native(), std::nullopt}, caches}));
    }
    {
        ScopedEnvironment temporary("TMPDIR", "/var/tmp/someone");
        EXPECT_EQ(TempFilesFinder::defaultRoots(),
                  (std::vector<TempFilesFinder::Root>{
                      shared, tmp, varTmp, {"/var/tmp/someone/", std::nullopt}, caches}));
        EXPECT_EQ(TempFilesFinder::confstrFolder(Platform::userTemporaryDirectoryName),
                  fs::path("/var/tmp/someone/"));
        EXPECT_EQ(TempFilesFinder(1).roots, TempFilesFinder::defaultRoots());
    }
    // A per-user folder that is a shared one keeps the shared folder's rules.
    for (const char* sharedFolder : {"/tmp", "/tmp/", "/var/tmp", "/private/tmp/"}) {
        ScopedEnvironment temporary("TMPDIR", sharedFolder);
        EXPECT_EQ(TempFilesFinder::defaultRoots(),
                  (std::vector<TempFilesFinder::Root>{shared, tmp, varTmp, caches}))
            << sharedFolder;
    }
    ScopedEnvironment temporary("TMPDIR", nullptr);
    EXPECT_EQ(TempFilesFinder::defaultRoots(),
              (std::vector<TempFilesFinder::Root>{shared, tmp, varTmp, caches}));
    EXPECT_EQ(TempFilesFinder::confstrFolder(Platform::userTemporaryDirectoryName), std::nullopt);
    EXPECT_EQ(TempFilesFinder::confstrFolder(99'999), std::nullopt);
}

TEST(TempFilesFinderLinuxShared, OffersOnlyTheUsersIdleUnheldItemsOfTmpAndVarTmp) {
    // The real /tmp and /var/tmp, each a fresh tmpfs in a private mount namespace.
    auto answer = runInPrivateMountNamespace([]() -> std::string {
        for (const char* folder : {"/tmp", "/var/tmp"}) {
            if (!mountTmpfs(folder)) {
                return "skip: no tmpfs here";
            }
        }
        idleFolder("/tmp/build", 3'000'000);
        idleFolder("/var/tmp/kept", 2'000'000);
        idleFolder("/tmp/atCutoff", 1'500'000, cutoff);
        idleFolder("/tmp/fresh", 2'000'000, cutoff + std::chrono::seconds(1));
        idleFolder("/tmp/foreign", 2'000'000);
        if (::chown("/tmp/foreign", 65534, 65534) != 0) {
            return "chown failed";
        }
        // The desktop's and the system's own names, whoever owns them.
        for (const char* name :
             {".X11-unix", ".ICE-unix", ".font-unix", "systemd-private-abc-colord.service-x",
              "tracker-extract-3-files.1000", "ssh-XXXXabc", "tmux-0"}) {
            idleFolder(fs::path("/tmp") / name, 2'000'000);
        }
        // A socket and a pipe are no files to remove.
        int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, "/tmp/listener");
        if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::mkfifo("/tmp/pipe", 0600) != 0) {
            return "socket or pipe failed";
        }
        setModified("/tmp/listener", old);
        setModified("/tmp/pipe", old);
        // Another process holds a file deep inside one folder open; the folder is left alone.
        writeFileOfSize("/tmp/held/deeper/data", 10);
        idleFolder("/tmp/held", 2'000'000);
        int fd = ::open("/tmp/held/deeper/data", O_RDONLY);
        const pid_t holder = startChild([] {
            ::pause();
            return 0;
        });
        ::close(fd);
        std::string text;
        for (const auto& candidate : finder({{"/tmp", std::nullopt}, {"/var/tmp/", std::nullopt}}).find()) {
            text += candidate.url.native() + " " + std::string(Wrenbase::toRaw(candidate.cost)) +
                    (candidate.preselected ? " preselected" : "") + "\n";
        }
        ::kill(holder, SIGKILL);
        waitForExitCode(holder);
        // Once nobody holds it, it is offered.
        text += "--\n" + describe(finder({{"/tmp", std::nullopt}}).find());
        return text;
    });
    if (!answer || answer->starts_with("skip:")) {
        GTEST_SKIP() << "no private mount namespace with tmpfs here";
    }
    EXPECT_EQ(*answer, "/tmp/build irreversible\n"
                       "/var/tmp/kept irreversible\n"
                       "/tmp/atCutoff irreversible\n"
                       "--\n"
                       "build irreversible\n"
                       "held irreversible\n"
                       "atCutoff irreversible\n");
}

TEST(TempFilesFinderLinuxShared, HeldPathsComeFromTheProcessTable) {
    TempDir dir;
    const fs::path table = dir / "proc";
    fs::create_directories(table / "12/fd");
    fs::create_directories(table / "34/fd");
    fs::create_directories(table / "self");
    fs::create_symlink("/tmp/work/a.txt", table / "12/fd/3");
    fs::create_symlink("socket:[1234]", table / "12/fd/4");
    fs::create_symlink("/tmp/shell", table / "34/cwd");
    EXPECT_EQ(TempFilesFinder::heldPaths(table), (std::set<std::string>{"/tmp/shell", "/tmp/work/a.txt"}));
    EXPECT_EQ(TempFilesFinder::heldPaths(dir / "missing"), std::nullopt);
}
