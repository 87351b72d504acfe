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
        if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 3]))) {
            out.push_back(static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) |
                                            (text[i + 3] - '0')));
            i += 3;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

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

// A real folder (not a link) on `device`.
bool isFolderOn(const std::filesystem::path& path, dev_t device, struct stat& status) {
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_dev == device;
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
        while (fields >> field && field != "-") {
        }
        std::string type, source, superOptions;
        if (field != "-" || !(fields >> type >> source >> superOptions)) {
            continue;
        }
        if (hasOption(options, "ro") || hasOption(superOptions, "ro") ||
            std::find(kernelFileSystems.begin(), kernelFileSystems.end(), type) != kernelFileSystems.end()) {
            continue;
        }
        std::string point = decodeOctal(mountPoint);
        if (point.empty() || point.front() != '/' || !seen.insert(point).second) {
            continue;
        }
        volumes.emplace_back(std::move(point));
    }
    return volumes;
}

std::vector<std::filesystem::path> volumeTrashFolders(const std::vector<std::filesystem::path>& volumes,
                                                      uid_t uid) {
    std::vector<std::filesystem::path> folders;
    std::set<std::pair<dev_t, ino_t>> seen;
    const std::string user = std::to_string(uid);
    for (const auto& top : volumes) {
        struct stat volume {};
        if (::stat(top.c_str(), &volume) != 0 || !S_ISDIR(volume.st_mode)) {
            continue;
        }
        auto add = [&](const std::filesystem::path& trash) {
            struct stat status {};
            const auto files = trash / "files";
            if (isFolderOn(trash, volume.st_dev, status) && isFolderOn(files, volume.st_dev, status) &&
                seen.emplace(status.st_dev, status.st_ino).second) {
                folders.push_back(files);
            }
        };
        struct stat shared {};
        // A shared Trash without the sticky bit would let anyone swap another user's folder in.
        if (isFolderOn(top / ".Trash", volume.st_dev, shared) && (shared.st_mode & S_ISVTX) != 0) {
            add(top / ".Trash" / user);
        }
        add(top / (".Trash-" + user));
    }
    return folders;
}

std::vector<std::filesystem::path> allTrashFolders(const std::filesystem::path& home) {
    std::vector<std::filesystem::path> folders{trashFolder(home)};
    const std::filesystem::path user = userHome();
    if (standardizedPath(home) != standardizedPath(user) &&
        resolvingSymlinksInPath(home) != resolvingSymlinksInPath(user)) {
        return folders;
    }
    struct stat homeTrash {};
    const bool hasHomeTrash = ::stat(folders.front().c_str(), &homeTrash) == 0;
    for (auto& folder : volumeTrashFolders(writableVolumes(), ::getuid())) {
        struct stat status {};
        // The home Trash is reached once even when a volume's Trash folder is the same folder.
        if (hasHomeTrash && ::stat(folder.c_str(), &status) == 0 && status.st_dev == homeTrash.st_dev &&
            status.st_ino == homeTrash.st_ino) {
            continue;
        }
        folders.push_back(std::move(folder));
    }
    return folders;
}

} // namespace Platform
