/*
 * Looks for disk images at a few fixed places under the home folder, then for one in each instance
 * folder of `.lima`. Both passes go through the same probe, which reads metadata and drops
 * whatever is missing or not a regular file. The merged list is sorted at the end.
 */
#include "WrenbaseDirect/VMDisks.h"

#include "Platform/AnchoredFolder.h"
#include "Platform/DirectoryListing.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace WrenbaseDirect {

namespace {

struct Image {
    const char* name;
    const char* path;
};

constexpr std::array<Image, 3> imageTable = {{
    {"Docker Desktop", "Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw"},
    {"OrbStack", "Library/Group Containers/HUAQ24HBR6.dev.orbstack/data/data.img"},
    {"Colima", ".colima/_lima/colima/diffdisk"},
}};

// The item itself, reached from the home folder without following a symbolic link on the way (a linked
// folder would report a disk outside the home); absent unless it is a regular file.
std::optional<VMDisk> probe(const std::filesystem::path& home, const std::string& name,
                            const std::filesystem::path& url) {
    std::optional<Platform::AnchoredFolder> folder = Platform::openAnchored(home, url.parent_path());
    struct stat info {};
    // The file name is looked up relative to the folder already reached, not by its full path
    // again. Without AT_SYMLINK_NOFOLLOW, a link in the last position would be judged by its
    // target.
    if (!folder || ::fstatat(folder->folder.get(), url.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // st_blocks counts units of 512 bytes, so 8 blocks give 4096. A sparse image can have far less
    // allocated than its length.
    return VMDisk{name, url, static_cast<std::int64_t>(info.st_size),
                  static_cast<std::int64_t>(info.st_blocks) * 512};
}

} // namespace

std::vector<VMDisk> VMDisks::find() const {
    std::vector<VMDisk> disks;
    for (const auto& image : imageTable) {
        if (auto disk = probe(home, image.name, home / image.path)) {
            disks.push_back(std::move(*disk));
        }
    }
    auto lima = home / ".lima";
    Platform::DirectoryListing listing(lima);
    for (const auto& entry : listing.entries()) {
        if (entry.name.starts_with("_")) {
            continue;
        }
        if (auto disk = probe(home, "Lima: " + entry.name, lima / entry.name / "diffdisk")) {
            disks.push_back(std::move(*disk));
        }
    }
    std::stable_sort(disks.begin(), disks.end(),
                     [](const VMDisk& a, const VMDisk& b) { return a.allocatedBytes > b.allocatedBytes; });
    return disks;
}

} // namespace WrenbaseDirect
