#include "Platform/VolumeCapacity.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

using namespace TestSupport;

TEST(VolumeCapacity, ReadsTotalAndAvailableOfAnExistingPath) {
    TempDir dir;
    writeFile(dir / "file", "x");
    for (const auto& path : {dir.path(), dir / "file"}) {
        Platform::VolumeCapacity capacity = Platform::readVolumeCapacity(path);
        ASSERT_TRUE(capacity.total && capacity.available) << path;
        EXPECT_GT(*capacity.total, 0);
        EXPECT_GE(*capacity.available, 0);
        EXPECT_LE(*capacity.available, *capacity.total);
        EXPECT_FALSE(capacity.availableForImportantUsage);
    }
}

TEST(VolumeCapacity, MissingPathIsTheSystemsError) {
    TempDir dir;
    try {
        Platform::readVolumeCapacity(dir / "missing/deeper");
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::error_code(ENOENT, std::generic_category()));
    }
}

// Exact figures on a private tmpfs of a known size, in a child with its own mount namespace.
TEST(VolumeCapacity, ExactFiguresOfASizedVolume) {
    TempDir dir;
    std::filesystem::create_directory(dir / "mnt");
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", (dir / "mnt").c_str(), "tmpfs", 0, "size=4m") != 0) {
            ::_exit(100);
        }
        auto empty = Platform::readVolumeCapacity(dir / "mnt");
        writeFileOfSize(dir / "mnt/one-mebibyte", 1 << 20);
        auto used = Platform::readVolumeCapacity(dir / "mnt/one-mebibyte");
        bool ok = empty.total == 4 << 20 && empty.available == 4 << 20 && used.total == 4 << 20 &&
                  used.available == 3 << 20;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100) {
        GTEST_SKIP() << "no private tmpfs mount here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
