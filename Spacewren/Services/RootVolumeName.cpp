/*
 * Finds the root volume's label by device number. The mount table gives the major and minor number
 * of the mount on "/", and the by-label folder is then searched for a block device with the same
 * pair, whose link name is decoded into the label.
 */
#include "Spacewren/Services/RootVolumeName.h"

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
        // The bound guarantees two characters after the x, so a cut-off escape at the end is
        // copied as it stands.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const std::string hex = name.substr(i + 2, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (hex.size() == 2 && end == hex.c_str() + 2) {
                out.push_back(static_cast<char>(value));
                // With the loop's own step this passes all four characters: "My\x20Disk" becomes
                // "My Disk".
                i += 3;
                continue;
            }
        }
        out.push_back(name[i]);
    }
    return out;
}

} // namespace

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
        // Numbers that do not parse make stoul throw, and the device found on an earlier line is
        // kept.
        try {
            // The last mount on "/" is the one in effect.
            device = std::pair{static_cast<unsigned>(std::stoul(majorMinor.substr(0, colon))),
                               static_cast<unsigned>(std::stoul(majorMinor.substr(colon + 1)))};
        } catch (const std::exception&) {
            continue;
        }
    }
    if (!device) {
        return std::nullopt;
    }
    std::error_code error;
    // With the error code, a missing or unreadable folder ends the loop and gives no label instead
    // of throwing.
    for (std::filesystem::directory_iterator it(byLabel, error), end; !error && it != end;
         it.increment(error)) {
        struct stat info {};
        // stat follows the link, so the mode and numbers are those of the device.
        if (::stat(it->path().c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) {
            continue;
        }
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
    // Initialised once even when threads call together; a label changed later shows after a
    // restart.
    static const QString name = [] {
        const auto label = rootVolumeLabel("/proc/self/mountinfo", "/dev/disk/by-label");
        return label ? QString::fromStdString(*label) : QStringLiteral("Macintosh HD");
    }();
    return name;
}

} // namespace Spacewren
