/*
 * Turns the mount table into the list of Trash folders that may be acted on, and into the reasons
 * for those left alone. Mount points come from writableVolumes, two fixed places are looked up on
 * each, and openTrash judges what is there; its TrashFolderRefused exception is the source of each
 * refusal. allTrashFolders and refusedTrashFolders take the two halves of the same examination.
 * Nothing is remembered between calls, so results can differ once a volume is mounted or a folder
 * changes. Device and inode numbers, not path text, decide whether two Trash folders are one.
 */
#include "Platform/VolumeTrash.h"

#include "Platform/Trash.h"
#include "Platform/URLPaths.h"
#include "Platform/UserDatabase.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

// File systems that never hold anybody's Trash; an automount point would be mounted by looking.
constexpr std::array<std::string_view, 20> kernelFileSystems = {
    "proc",    "sysfs",  "cgroup",     "cgroup2",     "devpts",   "mqueue",    "debugfs",
    "tracefs", "pstore", "securityfs", "bpf",         "configfs", "fusectl",   "hugetlbfs",
    "autofs",  "nsfs",   "efivarfs",   "binfmt_misc", "devtmpfs", "rpc_pipefs"};

// mountinfo writes space, tab, line feed and backslash as "\ooo".
std::string decodeOctal(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Three digits must follow the backslash; otherwise it is copied as it stands. In
        // "/media/My\040Disk" the digits 0, 4 and 0 give 0 + 4 × 8 + 0 = 32, a space, so the
        // result is "/media/My Disk".
        if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 3]))) {
            out.push_back(static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) |
                                            (text[i + 3] - '0')));
            // Skips the three digits; the loop's own step then passes the backslash.
            i += 3;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Compares whole comma-separated items: "rw,errors=remount-ro" does not hold "ro", though a
// substring search would find it and drop a writable volume.
bool hasOption(const std::string& options, std::string_view option) {
    std::istringstream list(options);
    std::string item;
    while (std::getline(list, item, ',')) {
        if (item == option) {
            return true;
        }
    }
    return false;
}

// Why the home Trash of `home` is left alone; absent when it is the user's own or missing.
std::optional<std::string> homeTrashRefusal(const std::filesystem::path& home) {
    // openTrash is called for its verdict alone and its result is dropped. Only a
    // TrashFolderRefused becomes a text; another exception goes on to the caller.
    try {
        openTrash(trashFolder(home));
    } catch (const TrashFolderRefused& refused) {
        return std::string(refused.what());
    }
    return std::nullopt;
}

// Links are resolved only when the standardised spellings differ, so a home reached through a link
// still counts as the user's own.
bool isOwnHome(const std::filesystem::path& home) {
    const std::filesystem::path user = userHome();
    return standardizedPath(home) == standardizedPath(user) ||
           resolvingSymlinksInPath(home) == resolvingSymlinksInPath(user);
}

} // namespace

std::vector<std::filesystem::path> writableVolumes(const std::filesystem::path& mountinfo) {
    std::vector<std::filesystem::path> volumes;
    std::set<std::string> seen;
    std::ifstream table(mountinfo);
    std::string line;
    while (std::getline(table, line)) {
        // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, field;
        if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) {
            continue;
        }
        // The optional fields vary in number, so they are skipped up to the lone "-". The loop
        // also ends when the line runs out; the next test tells the two apart by what field last
        // held.
        while (fields >> field && field != "-") {
        }
        std::string type, source, superOptions;
        if (field != "-" || !(fields >> type >> source >> superOptions)) {
            continue;
        }
        // Both option lists count: a mount can be "rw" while the file system under it is "ro".
        if (hasOption(options, "ro") || hasOption(superOptions, "ro") ||
            std::find(kernelFileSystems.begin(), kernelFileSystems.end(), type) != kernelFileSystems.end()) {
            continue;
        }
        std::string point = decodeOctal(mountPoint);
        // The set holds decoded paths, and insert reports false for one already met, so several
        // mounts stacked on one point give one entry, at the place of the first.
        if (point.empty() || point.front() != '/' || !seen.insert(point).second) {
            continue;
        }
        volumes.emplace_back(std::move(point));
    }
    return volumes;
}

std::vector<VolumeTrashFolder> examineVolumeTrashFolders(const std::vector<std::filesystem::path>& volumes,
                                                         uid_t uid) {
    std::vector<VolumeTrashFolder> folders;
    std::set<std::pair<dev_t, ino_t>> seen;
    const std::string user = std::to_string(uid);
    for (const auto& top : volumes) {
        // For uid 1000 on /mnt/usb these are /mnt/usb/.Trash/1000/files and
        // /mnt/usb/.Trash-1000/files. The lstat below asks about the parent of "files" without
        // following a link, so a link in its place still reaches openTrash.
        for (const auto& files : {top / ".Trash" / user / "files", top / (".Trash-" + user) / "files"}) {
            struct stat trash {};
            // Only a Trash folder that is there is examined: a volume without one has nothing to say.
            if (::lstat(files.parent_path().c_str(), &trash) != 0) {
                continue;
            }
            try {
                std::optional<OpenTrash> opened = openTrash(files);
                struct stat status {};
                // The identity is read from the open folder, not from its path, so it belongs to
                // the very folder openTrash accepted. An empty result or a failed fstat gives no
                // entry, neither accepted nor refused.
                if (opened && ::fstat(opened->filesFolder.get(), &status) == 0 &&
                    seen.emplace(status.st_dev, status.st_ino).second) {
                    folders.push_back({files, std::nullopt});
                }
            } catch (const TrashFolderRefused& refused) {
                // Refusals bypass the seen set, so a refused folder reached through two mount
                // points is listed under both paths.
                folders.push_back({files, std::string(refused.what())});
            }
        }
    }
    return folders;
}

std::vector<std::filesystem::path> volumeTrashFolders(const std::vector<std::filesystem::path>& volumes,
                                                      uid_t uid) {
    std::vector<std::filesystem::path> folders;
    for (auto& folder : examineVolumeTrashFolders(volumes, uid)) {
        if (!folder.refusal) {
            folders.push_back(std::move(folder.files));
        }
    }
    return folders;
}

std::vector<std::filesystem::path> trashVolumes(const std::filesystem::path& home) {
    return isOwnHome(home) ? writableVolumes() : std::vector<std::filesystem::path>{};
}

std::vector<std::string> refusedTrashFolders(const std::filesystem::path& home) {
    return refusedTrashFolders(home, trashVolumes(home));
}

std::vector<std::string> refusedTrashFolders(const std::filesystem::path& home,
                                             const std::vector<std::filesystem::path>& volumes) {
    std::vector<std::string> refusals;
    if (std::optional<std::string> refusal = homeTrashRefusal(home)) {
        refusals.push_back(std::move(*refusal));
    }
    for (auto& folder : examineVolumeTrashFolders(volumes, ::getuid())) {
        if (folder.refusal) {
            refusals.push_back(std::move(*folder.refusal));
        }
    }
    return refusals;
}

std::vector<std::filesystem::path> allTrashFolders(const std::filesystem::path& home) {
    return allTrashFolders(home, trashVolumes(home));
}

std::vector<std::filesystem::path> allTrashFolders(const std::filesystem::path& home,
                                                   const std::vector<std::filesystem::path>& volumes) {
    std::vector<std::filesystem::path> folders;
    // A home Trash that another user made, or that others may change, is never counted or emptied.
    std::optional<std::pair<dev_t, ino_t>> homeTrash;
    // A missing home Trash is not a refusal, so its path is listed all the same. The stat then
    // fails and homeTrash stays empty, which switches off the comparison in the loop below.
    if (!homeTrashRefusal(home)) {
        folders.push_back(trashFolder(home));
        struct stat status {};
        if (::stat(folders.front().c_str(), &status) == 0) {
            homeTrash.emplace(status.st_dev, status.st_ino);
        }
    }
    // A volume's folder is dropped only when its identity is known to match the home Trash; if its
    // stat fails, it stays in the list.
    for (auto& folder : volumeTrashFolders(volumes, ::getuid())) {
        struct stat status {};
        // The home Trash is reached once even when a volume's Trash folder is the same folder.
        if (homeTrash && ::stat(folder.c_str(), &status) == 0 &&
            std::pair<dev_t, ino_t>(status.st_dev, status.st_ino) == *homeTrash) {
            continue;
        }
        folders.push_back(std::move(folder));
    }
    return folders;
}

} // namespace Platform
