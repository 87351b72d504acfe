/*
 * Checks how the root volume gets its name: from its label, else from the drive's model, else from
 * the host name. The lookups take their paths as arguments, so the tests lay out a mountinfo file,
 * a by-label folder and a small sysfs tree in a temporary folder. The label test borrows a real
 * block device from /dev, because its mountinfo line and its link must lead to the same device
 * number. The model test needs no device, only folders and links.
 */
#include "Spacewren/Desktop/RootVolumeName.h"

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
    // With the error code, a /dev that cannot be opened gives an empty range, so the caller gets
    // none and skips.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0 && S_ISBLK(info.st_mode)) {
            // The form of mountinfo's third field, for example "8:1".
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
    // The third field is the device number, the fourth the root within the file system and the
    // fifth the mount point. The device is known by its number; the name /dev/x leads nowhere.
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
        // A new folder for each case, so that no link of the case before is found.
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
    // The root line is there now, so only the missing label folder is left to give none.
    TestSupport::writeFile(dir / "mountinfo", "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    EXPECT_EQ(rootVolumeLabel(dir / "mountinfo", dir / "absent-folder"), std::nullopt);
}

// Reads the real machine, so no particular name can be expected.
TEST(RootVolumeName, IsNeverEmptyAndStaysTheSame) {
    const QString name = Spacewren::rootVolumeName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(Spacewren::rootVolumeName(), name);
}

} // namespace

TEST(RootVolumeNameFallbacks, LabelThenModelThenHostName) {
    struct Case {
        std::optional<std::string> label;
        std::optional<std::string> model;
        QString hostName;
        QString expected;
    };
    // A blank label and an empty model count as missing, and "Computer" is the last resort when
    // even the host name is empty.
    const Case cases[] = {
        {"Data", "Samsung SSD 860", "box", "Data"},
        {std::nullopt, "Samsung SSD 860", "box", "Samsung SSD 860"},
        {" ", "Samsung SSD 860", "box", "Samsung SSD 860"},
        {std::nullopt, std::nullopt, "box", "box"},
        {std::nullopt, "", "box", "box"},
        {std::nullopt, std::nullopt, "", "Computer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Spacewren::volumeName(c.label, c.model, c.hostName), c.expected)
            << c.expected.toStdString();
    }
    EXPECT_NE(Spacewren::rootVolumeName(), "Macintosh HD");
}

// For 8:2 the path goes from dev/block/8:2 to sda2, whose `partition` file marks it as a part of
// sda, and on to sda/device/model, whose padding is cut off.
TEST(RootVolumeNameFallbacks, DriveModelFromTheSystemsDeviceTree) {
    TestSupport::TempDir dir;
    const std::filesystem::path sys = dir / "sys";
    namespace fs = std::filesystem;
    // sda holds partition sda2; nvme0n1 sits under the mapped device dm-0; sdb has no model.
    fs::create_directories(sys / "devices/sda/sda2");
    TestSupport::writeFile(sys / "devices/sda/sda2/partition", "2\n");
    TestSupport::writeFile(sys / "devices/sda/device/model", "Samsung SSD 860     \n");
    fs::create_directories(sys / "devices/nvme0n1/nvme0n1p3");
    TestSupport::writeFile(sys / "devices/nvme0n1/nvme0n1p3/partition", "3\n");
    TestSupport::writeFile(sys / "devices/nvme0n1/device/model", "KIOXIA EXCERIA\n");
    fs::create_directories(sys / "devices/dm-0/slaves");
    // Leads from the mapped device to the partition below it: 253:0 is dm-0, its slave is
    // nvme0n1p3, and the parent folder of that holds the model.
    fs::create_directory_symlink("../../nvme0n1/nvme0n1p3", sys / "devices/dm-0/slaves/nvme0n1p3");
    fs::create_directories(sys / "devices/sdb");
    fs::create_directories(sys / "dev/block");
    fs::create_directories(sys / "class/block");
    fs::create_directory_symlink("../../devices/sda/sda2", sys / "dev/block/8:2");
    fs::create_directory_symlink("../../devices/dm-0", sys / "dev/block/253:0");
    fs::create_directory_symlink("../../devices/sdb", sys / "dev/block/8:16");
    // The way in by name, for a mount whose number, like 0:31, has no entry in dev/block.
    fs::create_directory_symlink("../../devices/dm-0", sys / "class/block/dm-0");
    struct Case {
        const char* mountinfo;
        std::optional<std::string> model;
    };
    const Case cases[] = {
        {"1 0 8:2 / / rw - ext4 /dev/sda2 rw\n", "Samsung SSD 860"},
        {"1 0 253:0 / / rw - ext4 /dev/mapper/root rw\n", "KIOXIA EXCERIA"},
        {"1 0 8:16 / / rw - ext4 /dev/sdb rw\n", std::nullopt},
        // btrfs: a device number of its own, the device file names the disk.
        {"1 0 0:31 / / rw - btrfs /dev/dm-0 rw\n", "KIOXIA EXCERIA"},
        {"1 0 0:31 / / rw - overlay overlay rw\n", std::nullopt},
        {"1 0 8:2 / /home rw - ext4 /dev/sda2 rw\n", std::nullopt},
    };
    for (const Case& c : cases) {
        // Replaces the file of the case before; the sysfs tree is only read and shared by the
        // cases.
        TestSupport::writeFile(dir / "mountinfo", c.mountinfo);
        EXPECT_EQ(Spacewren::rootDriveModel(dir / "mountinfo", sys), c.model) << c.mountinfo;
    }
}
