#include "Spacewren/Services/RootVolumeName.h"

#include "Support/TempDir.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using Spacewren::rootVolumeLabel;

namespace {

// Any block device of this machine, to stand behind the fake by-label links; none on machines without one.
std::optional<std::pair<std::filesystem::path, std::string>> someBlockDevice() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0 && S_ISBLK(info.st_mode)) {
            return std::pair{entry.path(),
                             std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev))};
        }
    }
    return std::nullopt;
}

TEST(RootVolumeLabel, ReadsTheLabelLinkOfTheDeviceMountedAtRoot) {
    const auto device = someBlockDevice();
    if (!device) {
        GTEST_SKIP() << "no block device to link to";
    }
    const auto& [node, majorMinor] = *device;
    struct Case {
        std::string mountinfo;
        std::string link; // the by-label name pointing at the device; empty for none
        std::optional<std::string> label;
    };
    const std::string rootLine = "27 1 " + majorMinor + " / / rw,relatime - ext4 /dev/x rw\n";
    const Case cases[] = {
        {rootLine, "Work", "Work"},
        // udev's escapes are decoded.
        {rootLine, "My\\x20Disk", "My Disk"},
        // Malformed lines and other mount points are passed over.
        {"garbage\n28 27 x:y / / rw\n21 27 0:20 / /proc rw - proc proc rw\n" + rootLine, "Work", "Work"},
        // The last mount on "/" is the one in effect.
        {rootLine + "40 27 0:99 / / rw - overlay overlay rw\n", "Work", std::nullopt},
        {"21 27 0:20 / /proc rw - proc proc rw\n", "Work", std::nullopt},
        {rootLine, "", std::nullopt},
        {"", "Work", std::nullopt},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        TestSupport::writeFile(dir / "mountinfo", c.mountinfo);
        std::filesystem::create_directories(dir / "by-label");
        // A regular file with a label name is not a device.
        TestSupport::writeFile(dir / "by-label" / "NotADevice", "");
        if (!c.link.empty()) {
            std::filesystem::create_symlink(node, dir / "by-label" / c.link);
        }
        EXPECT_EQ(rootVolumeLabel(dir / "mountinfo", dir / "by-label"), c.label) << c.mountinfo << c.link;
    }
}

TEST(RootVolumeLabel, MissingFilesGiveNone) {
    TestSupport::TempDir dir;
    EXPECT_EQ(rootVolumeLabel(dir / "absent", dir / "absent-folder"), std::nullopt);
    TestSupport::writeFile(dir / "mountinfo", "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    EXPECT_EQ(rootVolumeLabel(dir / "mountinfo", dir / "absent-folder"), std::nullopt);
}

TEST(RootVolumeName, IsNeverEmptyAndStaysTheSame) {
    const QString name = Spacewren::rootVolumeName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(Spacewren::rootVolumeName(), name);
}

} // namespace
