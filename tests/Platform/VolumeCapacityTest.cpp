/*
 * Checks the figures Platform::readVolumeCapacity gives for a folder or a file. Loose bounds are
 * tested on whatever volume holds the temporary folder, and a path that does not exist must throw.
 * Exact figures need a 4 MiB tmpfs, so that test is skipped where none can be mounted.
 */
#include "Platform/VolumeCapacity.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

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
    auto status = exitCodeWithTmpfs({dir / "mnt"}, "size=4m", [&] {
        auto empty = Platform::readVolumeCapacity(dir / "mnt");
        writeFileOfSize(dir / "mnt/one-mebibyte", 1 << 20);
        auto used = Platform::readVolumeCapacity(dir / "mnt/one-mebibyte");
        // The shift binds tighter than ==, so 4 << 20 is 4194304 bytes. Writing 1 << 20 = 1048576
        // bytes must leave 3 << 20 = 3145728 available and the total unchanged.
        bool ok = empty.total == 4 << 20 && empty.available == 4 << 20 && used.total == 4 << 20 &&
                  used.available == 3 << 20;
        return ok ? 0 : 1;
    });
    if (!status) {
        GTEST_SKIP() << "no private tmpfs mount here";
    }
    EXPECT_EQ(*status, 0);
}
