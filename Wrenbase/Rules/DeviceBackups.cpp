/*
 * Lists the folders directly below the root, describes each as a backup from its two property
 * lists, measures it and sorts the result by size. Trouble with a single child never ends the
 * search: an unreadable property list counts as an empty one, and a failed measurement as 0 bytes.
 * Only the listing of the root itself may throw.
 */
#include "Wrenbase/Rules/DeviceBackups.h"

#include "Platform/PropertyList.h"
#include "Wrenbase/Scan/RealHome.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace Wrenbase {

namespace {

// Backup records carry application lists and key bags; far beyond this they are not what we look for.
constexpr std::size_t propertyListLimit = 64 * 1024 * 1024;

// The file as a dictionary; an empty one when it is missing, unreadable or holds something else.
Platform::PropertyList dictionaryAt(const std::filesystem::path& path) {
    std::optional<Platform::PropertyList> list = Platform::PropertyList::read(path, propertyListLimit);
    // Callers can then look up keys without a check; each lookup simply finds nothing.
    if (!list || list->dictionary() == nullptr) {
        return Platform::PropertyList{Platform::PropertyList::Dictionary{}};
    }
    return std::move(*list);
}

struct ChildValues {
    bool isDirectory = false;
    std::optional<Date> modified;
};

// The child itself, a symbolic link not followed; absent when it cannot be examined.
std::optional<ChildValues> childValues(const std::filesystem::path& url) {
    struct statx info {};
    // AT_NO_AUTOMOUNT keeps the check from mounting anything at the child's path.
    if (::statx(AT_FDCWD, url.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MTIME,
                &info) != 0 ||
        !(info.stx_mask & STATX_TYPE)) {
        return std::nullopt;
    }
    ChildValues values;
    values.isDirectory = S_ISDIR(info.stx_mode);
    // statx can succeed without filling in every requested field, so the mask decides whether the
    // time is real.
    if (info.stx_mask & STATX_MTIME) {
        values.modified = dateFromTimespec(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    }
    return values;
}

// Treats empty text as missing, so that the next fallback is tried.
std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    if (text && text->empty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

std::filesystem::path DeviceBackups::defaultRoot() {
    return RealHome::url() / "Library/Application Support/MobileSync/Backup";
}

std::vector<DeviceBackup> DeviceBackups::find(std::stop_token token) const {
    std::error_code missing;
    // With an error code, exists returns false instead of throwing, so a root that cannot be
    // examined also gives an empty list.
    if (!std::filesystem::exists(root, missing)) {
        return {};
    }
    // The whole listing first: a listing that fails part way throws and leaves no partial result.
    std::vector<std::filesystem::path> children;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        const std::string name = entry.path().filename().native();
        if (!name.empty() && name.front() != '.') {
            children.push_back(entry.path());
        }
    }

    std::vector<DeviceBackup> backups;
    for (const auto& child : children) {
        // A symbolic link to a folder is not a directory here and is skipped, as are plain files.
        std::optional<ChildValues> values = childValues(child);
        if (!values || !values->isDirectory) {
            continue;
        }
        const Platform::PropertyList info = dictionaryAt(child / "Info.plist");
        const Platform::PropertyList manifest = dictionaryAt(child / "Manifest.plist");

        DeviceBackup backup;
        backup.url = child;
        // The folder's own name comes last and is not empty, so deviceName never is. With Device
        // Name "" and Display Name "My iPad", the result is "My iPad".
        if (auto name = nonEmpty(info.string("Device Name"))) {
            backup.deviceName = std::move(*name);
        } else if (auto display = nonEmpty(info.string("Display Name"))) {
            backup.deviceName = std::move(*display);
        } else {
            backup.deviceName = child.filename().native();
        }
        backup.stamp = FileStamp::read(child);
        backup.productType = info.string("Product Type");
        backup.lastBackup = info.date("Last Backup Date");
        // Stays empty when the folder has no modification time either.
        if (!backup.lastBackup) {
            backup.lastBackup = values->modified;
        }
        // A missing or unreadable manifest also reads as not encrypted.
        backup.isEncrypted = manifest.boolean("IsEncrypted").value_or(false);
        try {
            // The token goes only to the scanner: after a stop request the loop still describes
            // the remaining folders.
            backup.bytes = scanner.size(child, token);
        } catch (const std::exception&) {
            backup.bytes = 0;
        }
        backups.push_back(std::move(backup));
    }
    // Sizes 5, 0, 9, 5 become 9, 5, 5, 0, the two fives in listing order; unmeasured backups end
    // up last.
    std::stable_sort(backups.begin(), backups.end(),
                     [](const DeviceBackup& a, const DeviceBackup& b) { return a.bytes > b.bytes; });
    return backups;
}

} // namespace Wrenbase
