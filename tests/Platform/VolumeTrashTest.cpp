#include "Platform/VolumeTrash.h"

#include "Platform/FinderScripts.h"
#include "Platform/Trash.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

std::string joined(const std::vector<fs::path>& paths, const fs::path& base = {}) {
    std::string text;
    for (const auto& path : paths) {
        text += (base.empty() ? path : path.lexically_relative(base)).native() + "\n";
    }
    return text;
}

// One trashed file of `size` bytes with its .trashinfo.
void trashed(const fs::path& files, const std::string& name, std::size_t size) {
    writeFileOfSize(files / name, size);
    fs::create_directories(files.parent_path() / "info");
    std::ofstream(files.parent_path() / "info" / (name + ".trashinfo"))
        << "[Trash Info]\nPath=/somewhere/" << name << "\nDeletionDate=2024-01-01T00:00:00\n";
}

} // namespace

TEST(VolumeTrashTable, WritableVolumesOfAMountTable) {
    TempDir dir;
    std::ofstream(dir / "mountinfo")
        << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
           "23 22 0:21 / /proc rw,nosuid shared:2 - proc proc rw\n"
           "24 22 0:22 / /sys rw shared:3 - sysfs sysfs rw\n"
           "30 22 8:17 / /media/me/USB\\040Stick rw,nosuid master:4 - vfat /dev/sdb1 rw,uid=1000\n"
           "31 22 8:33 / /media/me/cdrom ro,nosuid - iso9660 /dev/sr0 ro\n"
           "32 22 8:49 / /mnt/readonly rw - ext4 /dev/sdd1 ro\n"
           "33 22 0:40 / /mnt/auto rw - autofs systemd-1 rw,fd=40\n"
           "34 22 0:41 / /run/user/1000 rw,nosuid - tmpfs tmpfs rw\n"
           "35 22 8:17 / /media/me/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
           "a malformed line\n"
           "36 22 8:65 / /mnt/no-separator rw ext4 /dev/sde1 rw\n";
    EXPECT_EQ(joined(Platform::writableVolumes(dir / "mountinfo")), "/\n"
                                                                    "/media/me/USB Stick\n"
                                                                    "/run/user/1000\n");
    EXPECT_TRUE(Platform::writableVolumes(dir / "missing").empty());
}

TEST(VolumeTrashTable, AnotherHomeHasOnlyItsHomeTrash) {
    TempDir home;
    EXPECT_EQ(Platform::allTrashFolders(home.path()),
              std::vector<fs::path>{Platform::trashFolder(home.path())});
}

TEST(VolumeTrashOnVolumes, BothFormsAreMeasuredAndEmptiedNeverThroughALinkOrAMount) {
    TempDir dir;
    const fs::path home = dir / "home";
    const fs::path one = dir / "one";
    const fs::path two = dir / "two";
    const fs::path homeFiles = Platform::trashFolder(home);
    auto answer = runInPrivateMountNamespace([&]() -> std::string {
        if (!mountTmpfs(one) || !mountTmpfs(two)) {
            return "skip: no tmpfs here";
        }
        const std::string uid = std::to_string(::getuid());
        trashed(homeFiles, "home.bin", 8192);
        // Volume one: the shared .Trash (sticky) and the user's own .Trash-$uid.
        fs::create_directories(one / ".Trash");
        ::chmod((one / ".Trash").c_str(), 01777);
        trashed(one / ".Trash" / uid / "files", "shared.bin", 16384);
        trashed(one / (".Trash-" + uid) / "files", "own.bin", 32768);
        // Volume two: a .Trash without the sticky bit is refused; a .Trash-$uid that is a link is refused.
        fs::create_directories(two / ".Trash");
        ::chmod((two / ".Trash").c_str(), 0777);
        trashed(two / ".Trash" / uid / "files", "refused.bin", 4096);
        trashed(dir / "elsewhere" / "files", "linked.bin", 4096);
        fs::create_directory_symlink(dir / "elsewhere", two / (".Trash-" + uid));
        // An item of one's Trash holding a mount: neither measured across nor emptied.
        fs::create_directories(one / (".Trash-" + uid) / "files/folder");
        if (!mountTmpfs(one / (".Trash-" + uid) / "files/folder/inner")) {
            return "skip: no tmpfs here";
        }
        writeFileOfSize(one / (".Trash-" + uid) / "files/folder/inner/kept.bin", 65536);

        const auto folders = Platform::volumeTrashFolders({one, two, one}, ::getuid());
        std::string text = joined(folders, dir.path());
        std::vector<fs::path> all{homeFiles};
        all.insert(all.end(), folders.begin(), folders.end());
        text += Platform::FinderScripts::trashSize(all).output + "\n";
        const auto emptied = Platform::FinderScripts::emptyTrash(all);
        text += std::to_string(emptied.status) + "\n";
        for (const fs::path& left :
             {homeFiles / "home.bin", one / ".Trash" / uid / "files/shared.bin",
              one / (".Trash-" + uid) / "files/own.bin", one / (".Trash-" + uid) / "info/own.bin.trashinfo",
              one / (".Trash-" + uid) / "files/folder/inner/kept.bin",
              two / ".Trash" / uid / "files/refused.bin", dir / "elsewhere/files/linked.bin"}) {
            text += (fs::exists(left) ? "kept " : "gone ") + left.lexically_relative(dir.path()).native() + "\n";
        }
        return text;
    });
    if (!answer || answer->starts_with("skip:")) {
        GTEST_SKIP() << "no private mount namespace with tmpfs here";
    }
    const std::string uid = std::to_string(::getuid());
    EXPECT_EQ(*answer, "one/.Trash/" + uid + "/files\n" + "one/.Trash-" + uid + "/files\n" +
                           std::to_string(8192 + 16384 + 32768) + "\n" +
                           "1\n"
                           "gone home/.local/share/Trash/files/home.bin\n"
                           "gone one/.Trash/" +
                           uid + "/files/shared.bin\n" + "gone one/.Trash-" + uid + "/files/own.bin\n" +
                           "gone one/.Trash-" + uid + "/info/own.bin.trashinfo\n" + "kept one/.Trash-" + uid +
                           "/files/folder/inner/kept.bin\n" + "kept two/.Trash/" + uid +
                           "/files/refused.bin\n" + "kept elsewhere/files/linked.bin\n");
}
