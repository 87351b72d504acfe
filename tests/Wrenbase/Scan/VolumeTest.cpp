/*
 * Checks how the total, available and reserved bytes of a volume follow from the figures a
 * capacity reader reports. Some tests pass their own reader to stage missing figures and errors,
 * others ask about real folders. The two entry points differ on failure: usage() throws, while
 * availableCapacity() gives no value. The last test mounts a small ext4 image and compares the
 * result with df.
 */
#include "Wrenbase/Scan/Volume.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"
#include "Wrenbase/Scan/CategoryClassifier.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <sstream>
#include <system_error>

using namespace Wrenbase;
using namespace TestSupport;

namespace {

// The capacity is captured by value, so the reader remains valid after this call has returned.
Volume::CapacityReader answering(Platform::VolumeCapacity capacity) {
    return [capacity](const std::filesystem::path&) { return capacity; };
}

} // namespace

TEST(Volume, UsageFromTheThreeValues) {
    struct Case {
        const char* name;
        Platform::VolumeCapacity capacity;
        std::optional<VolumeUsage> usage; // absent: UsageError
        std::optional<std::int64_t> available;
    };
    // usage() takes the second figure and falls back to the third, but availableCapacity() knows
    // only the second: {100, none, 30} gives a usage with 30 available, yet no available capacity.
    // Without a total it is the other way round. A reserve is cut to what total and available
    // leave, so 90 becomes 100 - 40 = 60.
    const Case cases[] = {
        {"all three", {100, 40, 30}, VolumeUsage{100, 40}, 40},
        {"available only", {100, 40, std::nullopt}, VolumeUsage{100, 40}, 40},
        {"important usage only", {100, std::nullopt, 30}, VolumeUsage{100, 30}, std::nullopt},
        {"no total", {std::nullopt, 40, 30}, std::nullopt, 40},
        {"no available figure", {100, std::nullopt, std::nullopt}, std::nullopt, std::nullopt},
        {"nothing", {}, std::nullopt, std::nullopt},
        // Linux: the reserve is neither used nor available, and never more than the two leave.
        {"a reserve", {100, 40, std::nullopt, 25}, VolumeUsage{100, 40, 25}, 40},
        {"a reserve past the total", {100, 40, std::nullopt, 90}, VolumeUsage{100, 40, 60}, 40},
    };
    const std::filesystem::path url = "/Volumes/Data";
    for (const Case& c : cases) {
        auto reader = answering(c.capacity);
        if (c.usage) {
            EXPECT_EQ(Volume::usage(url, reader), *c.usage) << c.name;
        } else {
            // Catching by hand gives access to the error, so that its path can be checked too.
            // ADD_FAILURE records a missing error and lets the remaining cases run.
            try {
                Volume::usage(url, reader);
                ADD_FAILURE() << c.name << ": no error";
            } catch (const Volume::UsageError& error) {
                EXPECT_EQ(error, Volume::UsageError(url)) << c.name;
                EXPECT_EQ(error.url, url) << c.name;
            }
        }
        EXPECT_EQ(Volume::availableCapacity(url, reader), c.available) << c.name;
    }
}

TEST(Volume, UsageErrorsCompareByURL) {
    EXPECT_EQ(Volume::UsageError("/a"), Volume::UsageError("/a"));
    EXPECT_FALSE(Volume::UsageError("/a") == Volume::UsageError("/b"));
}

TEST(Volume, LiveUsageOfAnExistingFolder) {
    TempDir dir;
    // Other programs may change the figures of a live volume at any moment, so only their bounds
    // are checked. For the same reason the separate reading below is not compared with this one.
    VolumeUsage usage = Volume::usage(dir.path());
    EXPECT_GT(usage.totalBytes, 0);
    EXPECT_GE(usage.availableBytes, 0);
    EXPECT_LE(usage.availableBytes, usage.totalBytes);
    auto available = Volume::availableCapacity(dir.path());
    ASSERT_TRUE(available);
    EXPECT_GE(*available, 0);
}

TEST(Volume, MissingPathFailsWithThePlatformsErrorNotUsageError) {
    TempDir dir;
    const auto missing = dir / "does-not-exist";
    // UsageError is caught first, so it is reported as the wrong kind of error even if it could
    // also be caught as a system_error.
    try {
        Volume::usage(missing);
        FAIL() << "no error";
    } catch (const Volume::UsageError&) {
        FAIL() << "UsageError for a missing path";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::error_code(ENOENT, std::generic_category()));
    }
    // The error that usage() passes on becomes an absent value here.
    EXPECT_FALSE(Volume::availableCapacity(missing));
}

TEST(Volume, ReaderErrorsPassUnchanged) {
    auto failing = [](const std::filesystem::path&) -> Platform::VolumeCapacity {
        throw std::system_error(EIO, std::generic_category(), "reading");
    };
    // An error thrown by the reader has to arrive with its code intact and not be turned into a
    // UsageError.
    try {
        Volume::usage("/x", failing);
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EIO);
    }
    EXPECT_FALSE(Volume::availableCapacity("/x", failing));
}

// On an ext4 volume that holds blocks back, used, available and the reserve add up to the total, and used
// and available are df's: the reserve is no System data.
TEST(Volume, ReservedBlocksAreNeitherUsedNorSystemData) {
    TempDir dir;
    std::filesystem::create_directory(dir / "mnt");
    const std::string image = (dir / "volume.img").native();
    const std::string mount = (dir / "mnt").native();
    // Returns what the command printed. A non-zero exit status replaces that with a text naming
    // the command, so a failure reaches the caller as a non-empty string.
    auto run = [](const std::string& command) {
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
                output += buffer;
            }
            if (::pclose(pipe) != 0) {
                return std::string("failed: ") + command;
            }
        }
        return output;
    };
    // The mount is visible only inside the private namespace. The findings come back as one
    // string, which is compared once outside.
    auto answer = runInPrivateMountNamespace([&]() -> std::string {
        // The steps are chained, so a failing one stops those after it. mkfs needs -F because the
        // image is a regular file and not a device, and -m 20 holds back 20 percent of the blocks.
        const std::string made = run("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F -m 20 '" + image +
                                     "' && mount -o loop '" + image + "' '" + mount + "' 2>&1");
        if (!made.empty()) {
            return "skip: " + made;
        }
        writeFileOfSize(dir / "mnt/data", 1 << 20);
        const VolumeUsage usage = Volume::usage(dir / "mnt");
        // With -B1 df prints bytes, the unit of VolumeUsage, and tail drops the heading line so
        // that the three numbers can be read directly.
        std::istringstream df(run("df -B1 --output=size,used,avail '" + mount + "' | tail -n 1"));
        std::int64_t size = 0, used = 0, available = 0;
        df >> size >> used >> available;
        // Each comparison prints 1 when it holds. With 20 percent held back, a tenth of the size
        // is a loose lower bound for the reserve. All used bytes are passed as documents, so
        // system data is 0 only if the reserve is left out of it.
        std::ostringstream answer;
        answer << "total " << (usage.totalBytes == size) << ", used " << (usage.usedBytes() == used)
               << ", available " << (usage.availableBytes == available) << ", reserve "
               << (usage.reservedBytes > size / 10) << ", adds up "
               << (usage.usedBytes() + usage.availableBytes + usage.reservedBytes == usage.totalBytes)
               << ", system data "
               << CategoryClassifier::systemDataBytes(usage.totalBytes, usage.availableBytes,
                                                      {{Category::documents, used}}, usage.reservedBytes);
        // The volume is released before the temporary folder that holds its image and mount point
        // is removed.
        run("umount '" + mount + "'");
        return answer.str();
    });
    // Loop devices, mkfs.ext4 or the right to mount may be lacking on a machine; that is a reason
    // to skip, not a failure.
    if (!answer || answer->starts_with("skip: ")) {
        GTEST_SKIP() << "no loop-mounted ext4 volume here: " << answer.value_or("no mount namespace");
    }
    EXPECT_EQ(*answer, "total 1, used 1, available 1, reserve 1, adds up 1, system data 0");
}
