#include "Wrenbase/Scan/Volume.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <system_error>

using namespace Wrenbase;
using namespace TestSupport;

namespace {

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
    const Case cases[] = {
        {"all three", {100, 40, 30}, VolumeUsage{100, 40}, 40},
        {"available only", {100, 40, std::nullopt}, VolumeUsage{100, 40}, 40},
        {"important usage only", {100, std::nullopt, 30}, VolumeUsage{100, 30}, std::nullopt},
        {"no total", {std::nullopt, 40, 30}, std::nullopt, 40},
        {"no available figure", {100, std::nullopt, std::nullopt}, std::nullopt, std::nullopt},
        {"nothing", {}, std::nullopt, std::nullopt},
    };
    const std::filesystem::path url = "/Volumes/Data";
    for (const Case& c : cases) {
        auto reader = answering(c.capacity);
        if (c.usage) {
            EXPECT_EQ(Volume::usage(url, reader), *c.usage) << c.name;
        } else {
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
    try {
        Volume::usage(missing);
        FAIL() << "no error";
    } catch (const Volume::UsageError&) {
        FAIL() << "UsageError for a missing path";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::error_code(ENOENT, std::generic_category()));
    }
    EXPECT_FALSE(Volume::availableCapacity(missing));
}

TEST(Volume, ReaderErrorsPassUnchanged) {
    auto failing = [](const std::filesystem::path&) -> Platform::VolumeCapacity {
        throw std::system_error(EIO, std::generic_category(), "reading");
    };
    try {
        Volume::usage("/x", failing);
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EIO);
    }
    EXPECT_FALSE(Volume::availableCapacity("/x", failing));
}
