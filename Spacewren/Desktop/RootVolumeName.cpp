/*
 * Finds a name to show for the volume mounted at "/". rootVolumeLabel() takes the root mount's
 * device number from the mount table and looks for a label link leading to the same device.
 * Failing that, rootDriveModel() follows the device through sysfs to a disk model, and
 * volumeName() picks among the results and the host name. The table and folders are parameters,
 * and rootVolumeName() supplies the system's own and keeps the answer. A lookup that fails gives
 * an empty optional, not an exception.
 */
#include "Spacewren/Desktop/RootVolumeName.h"

#include <QSysInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace Spacewren {

namespace {

// udev writes unsafe bytes of a label as "\xHH".
std::string decodeLabel(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The bound guarantees two characters after "\x". "My\x20Disk" becomes "My Disk"; a
        // sequence cut short at the end of the name is copied as it stands.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const std::string hex = name.substr(i + 2, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            // strtol stops at the first character that is not a hex digit, so for "\x4g" the end
            // pointer falls short and the backslash is kept as text.
            if (hex.size() == 2 && end == hex.c_str() + 2) {
                out.push_back(static_cast<char>(value));
                // Together with the loop's own step this passes the four characters of the
                // sequence.
                i += 3;
                continue;
            }
        }
        out.push_back(name[i]);
    }
    return out;
}

struct RootMount {
    unsigned major = 0;
    unsigned minor = 0;
    std::string source; // the device file, when the table names one
};

// The mount on "/" in effect: the last one in the table.
std::optional<RootMount> rootMount(const std::filesystem::path& mountinfo) {
    std::ifstream table(mountinfo);
    std::string line;
    std::optional<RootMount> found;
    while (std::getline(table, line)) {
        // "36 35 98:0 /mnt1 /mnt2 rw,noatime - ext3 /dev/root rw": id, parent, major:minor, root, mount
        // point.
        std::istringstream fields(line);
        std::string id, parent, majorMinor, root, mountPoint, field, type, source;
        if (!(fields >> id >> parent >> majorMinor >> root >> mountPoint) || mountPoint != "/") {
            continue;
        }
        // The number of optional fields before the lone "-" varies, so they are skipped one by
        // one; file-system type and source follow it. Without a "-" the source stays empty.
        while (fields >> field && field != "-") {
        }
        if (field == "-") {
            fields >> type >> source;
        }
        const auto colon = majorMinor.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        try {
            // Later matches overwrite earlier ones, which makes the last mount win. "98:0" gives
            // major 98 and minor 0; text that is not a number throws, and the line is passed over.
            found = RootMount{static_cast<unsigned>(std::stoul(majorMinor.substr(0, colon))),
                              static_cast<unsigned>(std::stoul(majorMinor.substr(colon + 1))), source};
        } catch (const std::exception&) {
            continue;
        }
    }
    return found;
}

std::optional<std::string> firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    // Disk models come padded with spaces.
    const auto end = line.find_last_not_of(" \t\r");
    const auto start = line.find_first_not_of(" \t");
    // A blank line counts as no value, so callers go on to their next source. "  DISK 1  " has
    // start 2 and end 7, which leaves the six characters "DISK 1".
    if (end == std::string::npos || start == std::string::npos) {
        return std::nullopt;
    }
    return line.substr(start, end - start + 1);
}

// The model of the disk a block device of sysfs (followed to its real folder) lives on.
std::optional<std::string> modelOf(const std::filesystem::path& device, int depth = 0) {
    std::error_code error;
    // Entries of sysfs are links; the real folder is needed because a partition's parent folder is
    // its disk only there.
    const auto real = std::filesystem::canonical(device, error);
    // The starting device has depth 0, so at most four levels of underlying devices are followed.
    // A device number without an entry in sysfs ends here as well.
    if (error || depth > 4) {
        return std::nullopt;
    }
    // A partition's folder holds a file named "partition", a whole disk's does not; the model is
    // found under the disk.
    const auto disk = std::filesystem::exists(real / "partition", error) ? real.parent_path() : real;
    if (auto model = firstLine(disk / "device" / "model")) {
        return model;
    }
    // A mapped device (encryption, LVM) sits on other devices.
    for (std::filesystem::directory_iterator it(disk / "slaves", error), end; !error && it != end;
         it.increment(error)) {
        if (auto model = modelOf(it->path(), depth + 1)) {
            return model;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> rootDriveModel(const std::filesystem::path& mountinfo,
                                          const std::filesystem::path& sys) {
    const auto mount = rootMount(mountinfo);
    if (!mount) {
        return std::nullopt;
    }
    if (auto model = modelOf(sys / "dev/block" /
                             (std::to_string(mount->major) + ":" + std::to_string(mount->minor)))) {
        return model;
    }
    // File systems such as btrfs show a device number of their own; the device file names the disk.
    if (mount->source.starts_with("/dev/")) {
        std::error_code error;
        const auto file = std::filesystem::canonical(mount->source, error);
        // The source may be a link, such as a mapper name; its resolved file name is the one
        // listed under class/block. If it cannot be resolved, the name from the table is tried.
        const std::string name = (error ? std::filesystem::path(mount->source) : file).filename().native();
        return modelOf(sys / "class/block" / name);
    }
    return std::nullopt;
}

QString volumeName(const std::optional<std::string>& label, const std::optional<std::string>& model,
                   const QString& hostName) {
    for (const auto& name : {label, model}) {
        // Blankness is tested on a trimmed copy, and the text itself is returned with its spaces.
        if (name && !QString::fromStdString(*name).trimmed().isEmpty()) {
            return QString::fromStdString(*name);
        }
    }
    return hostName.trimmed().isEmpty() ? QStringLiteral("Computer") : hostName;
}

std::optional<std::string> rootVolumeLabel(const std::filesystem::path& mountinfo,
                                           const std::filesystem::path& byLabel) {
    std::ifstream table(mountinfo);
    std::string line;
    std::optional<std::pair<unsigned, unsigned>> device;
    while (std::getline(table, line)) {
        // "36 35 98:0 /mnt1 /mnt2 rw,noatime ..." : id, parent, major:minor, root, mount point.
        std::istringstream fields(line);
        std::string id, parent, majorMinor, root, mountPoint;
        if (!(fields >> id >> parent >> majorMinor >> root >> mountPoint) || mountPoint != "/") {
            continue;
        }
        const auto colon = majorMinor.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        try {
            // The last mount on "/" is the one in effect.
            device = std::pair{static_cast<unsigned>(std::stoul(majorMinor.substr(0, colon))),
                               static_cast<unsigned>(std::stoul(majorMinor.substr(colon + 1)))};
        } catch (const std::exception&) {
            continue;
        }
    }
    // No usable root entry in the table means there is no device to compare the links with.
    if (!device) {
        return std::nullopt;
    }
    std::error_code error;
    for (std::filesystem::directory_iterator it(byLabel, error), end; !error && it != end;
         it.increment(error)) {
        struct stat info {};
        // stat() follows the link to the device file. Broken links and targets that are not block
        // devices are skipped, as st_rdev identifies a device only for device files.
        if (::stat(it->path().c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) {
            continue;
        }
        // Devices are matched by number, not by path, so it does not matter which name the mount
        // table uses.
        if (major(info.st_rdev) == device->first && minor(info.st_rdev) == device->second) {
            const std::string label = decodeLabel(it->path().filename().string());
            if (!label.empty()) {
                return label;
            }
        }
    }
    return std::nullopt;
}

QString rootVolumeName() {
    // Computed on the first call and kept, so a label changed later shows after a restart. The
    // drive is searched only when no label was found.
    static const QString name = [] {
        const auto label = rootVolumeLabel("/proc/self/mountinfo", "/dev/disk/by-label");
        return volumeName(label, label ? std::nullopt : rootDriveModel("/proc/self/mountinfo", "/sys"),
                          QSysInfo::machineHostName());
    }();
    return name;
}

} // namespace Spacewren
