#include "Platform/Trash.h"

#include "Platform/ClockDate.h"
#include "Platform/DirectoryListing.h"
#include "Platform/FileDescriptor.h"
#include "Platform/FileRead.h"
#include "Platform/FileWrite.h"
#include "Platform/KeyFile.h"
#include "Platform/URLPaths.h"
#include "Platform/UserDatabase.h"
#include "Platform/UserFolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

constexpr std::string_view infoSuffix = ".trashinfo";
constexpr std::size_t infoFileLimit = 64 * 1024;
constexpr int nameAttempts = 100000;

[[noreturn]] void fail(const std::filesystem::path& item, const std::string& why, int code) {
    throw TrashMoveError("“" + item.native() + "” couldn’t be moved to the Trash: " + why, code);
}

std::string describe(int code) {
    return std::generic_category().message(code);
}

// Creates every missing folder of `path` with owner-only access, as the data folders of a home should be.
bool makeFolders(const std::filesystem::path& path) {
    std::filesystem::path partial;
    for (const auto& part : path) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Device of the nearest existing folder at or above `path`.
std::optional<dev_t> deviceOfNearestExisting(std::filesystem::path path) {
    for (;;) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            return info.st_dev;
        }
        std::filesystem::path parent = path.parent_path();
        if (parent == path || parent.empty()) {
            return std::nullopt;
        }
        path = parent;
    }
}

bool isMountRoot(const std::string& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &info) !=
        0) {
        return false;
    }
    return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
           (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// The top folder of the mount that holds `folder` (a path without symbolic links).
std::filesystem::path topDirectory(const std::filesystem::path& folder) {
    std::filesystem::path current = folder;
    while (current != current.root_path()) {
        if (isMountRoot(current.native())) {
            return current;
        }
        std::filesystem::path parent = current.parent_path();
        struct stat here {
        }, above{};
        if (::stat(current.c_str(), &here) != 0 || ::stat(parent.c_str(), &above) != 0 ||
            here.st_dev != above.st_dev) {
            return current;
        }
        current = parent;
    }
    return current;
}

std::string percentEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Absent when the text decodes to a NUL byte, which no path can hold.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    if (out.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return out;
}

std::string localDateText(std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char buffer[32];
    std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(buffer, length);
}

std::optional<std::chrono::system_clock::time_point> parseLocalDate(std::string_view text) {
    // YYYY-MM-DDThh:mm:ss, local time.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t length) -> int {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return -1;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    errno = 0;
    std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1) && errno != 0) {
        return std::nullopt;
    }
    return clockDate(static_cast<std::int64_t>(seconds));
}

// Shortens `text` to at most `limit` bytes without cutting a UTF-8 sequence in two.
std::string shortened(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut);
}

// The name of the n-th try: "report.pdf", "report.2.pdf", "report.3.pdf" …; folders and names without an
// extension get the number at the end. The name and its ".trashinfo" always fit in one path component.
std::string trashName(const std::string& name, int attempt, bool isFolder) {
    std::string stem = name;
    std::string extension;
    std::size_t dot = name.rfind('.');
    if (!isFolder && dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    // Built by appending: GCC 12 warns falsely (-Wrestrict) about `"." + std::to_string(attempt)` at -O3.
    std::string number;
    if (attempt > 1) {
        number += '.';
        number += std::to_string(attempt);
    }
    std::size_t room = NAME_MAX - infoSuffix.size();
    if (extension.size() + number.size() + 1 > room) {
        extension.clear();
        stem = name;
    }
    stem = shortened(stem, room - extension.size() - number.size());
    return stem + number + extension;
}

struct TrashTarget {
    std::filesystem::path folder; // holds "files" and "info"
    std::filesystem::path relativeTo;
    bool relative = false;
    FileDescriptor files;
    FileDescriptor info;
};

// Whether `gid` is the user's own private group (named as the user, its primary group, no other member
// listed and no other user's primary group), as a umask of 002 leaves the user's folders group-writable: its
// write bit lets nobody else in.
bool isUsersPrivateGroup(gid_t gid) {
    if (gid != ::getegid()) {
        return false;
    }
    const std::optional<UserRecord> user = userRecord(::geteuid());
    if (!user || user->name.empty()) {
        return false;
    }
    std::vector<char> buffer(4096);
    struct group entry {};
    struct group* found = nullptr;
    int error = 0;
    while ((error = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (error != 0 || found == nullptr || entry.gr_name == nullptr || user->name != entry.gr_name) {
        return false;
    }
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (user->name != *member) {
            return false;
        }
    }
    // A group that lists nobody may still be another user's primary group: that user is in it.
    return isPrimaryGroupOfAnotherUser(gid, ::geteuid()) == false;
}

// Whether someone other than the user may write in a folder of this mode and group.
bool othersMayWrite(mode_t mode, gid_t group) {
    return (mode & S_IWOTH) != 0 || ((mode & S_IWGRP) != 0 && !isUsersPrivateGroup(group));
}

// Why a folder that holds a Trash lets someone else swap what stands under the Trash's name: its owner may
// rename its entries, and so may anyone who may write in it unless the sticky bit keeps them to their own.
std::optional<std::string> unsafeHolder(uid_t owner, gid_t group, mode_t mode) {
    if (owner != ::geteuid() && owner != 0) {
        return "the folder that holds it belongs to another user.";
    }
    if (othersMayWrite(mode, group) && (mode & S_ISVTX) == 0) {
        return "others may write in the folder that holds it, which has no sticky bit.";
    }
    return std::nullopt;
}

// Why a step of a Trash (the Trash folder itself, its "files" and its "info") is not the user's alone.
std::optional<std::string> notOwnFolder(uid_t owner, gid_t group, mode_t mode) {
    if (owner != ::geteuid()) {
        return "it belongs to another user.";
    }
    if (othersMayWrite(mode, group)) {
        return "other users may write in it.";
    }
    return std::nullopt;
}

bool isMountRoot(const struct statx& info) {
    return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
           (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// Opens the folder `name` inside `parentFd` for moving into it, creating it when missing: a real folder (no
// link), on `device` and no mount point, the user's own and closed to others.
FileDescriptor openOwnStep(int parentFd, const std::string& name, const std::filesystem::path& where,
                           const std::filesystem::path& item, dev_t device) {
    if (::mkdirat(parentFd, name.c_str(), 0700) != 0 && errno != EEXIST) {
        int code = errno;
        fail(item, "its Trash folder “" + where.native() + "” can’t be created (" + describe(code) + ")",
             code);
    }
    FileDescriptor fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct statx info {};
    if (!fd || ::statx(fd.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS, &info) != 0) {
        int code = errno;
        fail(item, "its Trash folder “" + where.native() + "” can’t be opened (" + describe(code) + ")",
             code);
    }
    if (makedev(info.stx_dev_major, info.stx_dev_minor) != device || isMountRoot(info)) {
        fail(item, "its Trash folder “" + where.native() + "” is on another file system", EXDEV);
    }
    // Someone else's folder under our name, or one others may change, would hand our files to them.
    if (std::optional<std::string> why = notOwnFolder(info.stx_uid, info.stx_gid, info.stx_mode)) {
        fail(item, "the Trash folder “" + where.native() + "” was left alone: " + *why, EPERM);
    }
    return fd;
}

// Opens the Trash `name` in the folder `holder` for moving an item on `device` into it, creating the Trash,
// its "files" and its "info" when missing, with the checks that emptying makes (openTrash): nobody else may
// swap what stands under the Trash's name, and every step is the user's own.
TrashTarget writableTrash(const std::filesystem::path& holder, const std::string& name,
                          const std::filesystem::path& item, dev_t device) {
    TrashTarget target;
    target.folder = holder / name;
    FileDescriptor holderFd(::open(holder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat holderInfo {};
    if (!holderFd || ::fstat(holderFd.get(), &holderInfo) != 0) {
        int code = errno;
        fail(item, "its Trash “" + target.folder.native() + "” can’t be opened (" + describe(code) + ")",
             code);
    }
    if (std::optional<std::string> why =
            unsafeHolder(holderInfo.st_uid, holderInfo.st_gid, holderInfo.st_mode)) {
        fail(item, "the Trash “" + target.folder.native() + "” was left alone: " + *why, EPERM);
    }
    if (holderInfo.st_dev != device) {
        fail(item, "it is on another file system than its Trash", EXDEV);
    }
    FileDescriptor trash = openOwnStep(holderFd.get(), name, target.folder, item, device);
    target.files = openOwnStep(trash.get(), "files", target.folder / "files", item, device);
    target.info = openOwnStep(trash.get(), "info", target.folder / "info", item, device);
    return target;
}

TrashTarget homeTrash(const std::filesystem::path& home, const std::filesystem::path& item, dev_t device) {
    const std::filesystem::path folder = trashFolder(home).parent_path();
    if (!makeFolders(folder.parent_path())) {
        int code = errno != 0 ? errno : ENOTDIR;
        fail(item, "the Trash “" + folder.native() + "” can’t be created (" + describe(code) + ")", code);
    }
    return writableTrash(folder.parent_path(), folder.filename().native(), item, device);
}

TrashTarget topDirectoryTrash(const std::filesystem::path& top, const std::filesystem::path& item,
                              dev_t device) {
    TrashTarget target = writableTrash(top, ".Trash-" + std::to_string(::getuid()), item, device);
    target.relativeTo = top;
    target.relative = true;
    return target;
}

} // namespace

std::filesystem::path trashFolder(const std::filesystem::path& home) {
    return dataFolder(home) / "Trash" / "files";
}

namespace {

// The path of an open folder as the kernel knows it now; absent when it cannot be told.
std::optional<std::filesystem::path> pathOfOpenFolder(int folderFd) {
    std::string link = "/proc/self/fd/" + std::to_string(folderFd);
    char buffer[PATH_MAX];
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer || buffer[0] != '/') {
        return std::nullopt;
    }
    std::filesystem::path path(std::string(buffer, static_cast<std::size_t>(length)));
    // A folder removed meanwhile reads "… (deleted)"; it cannot be found there again.
    struct stat byPath {
    }, byFd{};
    if (::stat(path.c_str(), &byPath) != 0 || ::fstat(folderFd, &byFd) != 0 || byPath.st_dev != byFd.st_dev ||
        byPath.st_ino != byFd.st_ino) {
        return std::nullopt;
    }
    return path;
}

std::filesystem::path moveEntryToTrash(int parentFd, const std::string& name,
                                       const std::filesystem::path& parent, const std::filesystem::path& item,
                                       const std::filesystem::path& home,
                                       std::optional<FileIdentity> expected) {
    struct stat parentInfo {
    }, itemInfo{};
    if (::fstat(parentFd, &parentInfo) != 0) {
        int code = errno;
        fail(item, describe(code), code);
    }
    if (::fstatat(parentFd, name.c_str(), &itemInfo, AT_SYMLINK_NOFOLLOW) != 0) {
        int code = errno;
        fail(item, describe(code), code);
    }
    if (expected && (static_cast<std::uint64_t>(itemInfo.st_dev) != expected->device ||
                     static_cast<std::uint64_t>(itemInfo.st_ino) != expected->inode)) {
        fail(item, "it changed before it could be moved", ESTALE);
    }
    std::filesystem::path original = parent / name;

    std::filesystem::path homeTrashFolder = trashFolder(home).parent_path();
    std::optional<dev_t> homeDevice = deviceOfNearestExisting(homeTrashFolder);
    TrashTarget target = homeDevice && *homeDevice == parentInfo.st_dev
                             ? homeTrash(home, item, parentInfo.st_dev)
                             : topDirectoryTrash(topDirectory(parent), item, parentInfo.st_dev);

    std::string pathText = original.native();
    if (target.relative) {
        pathText = original.lexically_relative(target.relativeTo).native();
    }
    std::string contents = "[Trash Info]\nPath=" + percentEncoded(pathText) +
                           "\nDeletionDate=" + localDateText(std::chrono::system_clock::now()) + "\n";

    bool isFolder = S_ISDIR(itemInfo.st_mode);
    for (int attempt = 1; attempt <= nameAttempts; ++attempt) {
        std::string candidate = trashName(name, attempt, isFolder);
        std::string infoName = candidate + std::string(infoSuffix);
        FileDescriptor infoFd(::openat(target.info.get(), infoName.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFd) {
            if (errno == EEXIST) {
                continue;
            }
            int code = errno;
            fail(item, "its Trash information can’t be written (" + describe(code) + ")", code);
        }
        auto discardInfo = [&] { ::unlinkat(target.info.get(), infoName.c_str(), 0); };
        // A leftover item without information may hold the name.
        struct stat existing {};
        if (::fstatat(target.files.get(), candidate.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            infoFd = FileDescriptor();
            discardInfo();
            continue;
        }
        if (!writeAll(infoFd.get(), contents)) {
            int code = errno;
            infoFd = FileDescriptor();
            discardInfo();
            fail(item, "its Trash information can’t be written (" + describe(code) + ")", code);
        }
        // A failing close can mean the information never reached the disk.
        if (::close(infoFd.release()) != 0 && errno != EINTR) {
            int code = errno;
            discardInfo();
            fail(item, "its Trash information can’t be written (" + describe(code) + ")", code);
        }

        int result =
            ::renameat2(parentFd, name.c_str(), target.files.get(), candidate.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) {
            // File systems without exclusive rename; the name was just checked to be free.
            result = ::renameat(parentFd, name.c_str(), target.files.get(), candidate.c_str());
        }
        if (result != 0) {
            int code = errno;
            discardInfo();
            if (code == EEXIST) {
                continue;
            }
            if (code == EXDEV) {
                fail(item, "it is on another file system than its Trash", code);
            }
            fail(item, describe(code), code);
        }
        return target.folder / "files" / candidate;
    }
    fail(item, "the Trash has no free name for it", EEXIST);
}

} // namespace

std::filesystem::path moveToTrash(const std::filesystem::path& item, const std::filesystem::path& home) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(item, ec);
    if (ec) {
        fail(item, describe(ec.value()), ec.value());
    }
    absolute = standardizedPath(absolute);
    std::string name = absolute.filename().native();
    if (name.empty() || name == "." || name == "..") {
        fail(item, describe(EINVAL), EINVAL);
    }

    char resolved[PATH_MAX];
    if (::realpath(absolute.parent_path().c_str(), resolved) == nullptr) {
        int code = errno;
        fail(item, describe(code), code);
    }
    std::filesystem::path parent(resolved);
    FileDescriptor parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd) {
        int code = errno;
        fail(item, describe(code), code);
    }
    return moveEntryToTrash(parentFd.get(), name, parent, item, home, std::nullopt);
}

std::filesystem::path moveToTrashAt(int folderFd, const std::string& name, const std::filesystem::path& item,
                                    const std::filesystem::path& home, std::optional<FileIdentity> expected) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        fail(item, describe(EINVAL), EINVAL);
    }
    std::optional<std::filesystem::path> parent = pathOfOpenFolder(folderFd);
    if (!parent) {
        std::error_code ec;
        parent = standardizedPath(std::filesystem::absolute(item, ec).parent_path());
    }
    return moveEntryToTrash(folderFd, name, *parent, item, home, expected);
}

std::filesystem::path trashInfoPath(const std::filesystem::path& trashedItem) {
    std::filesystem::path item = standardizedPath(trashedItem);
    return item.parent_path().parent_path() / "info" / (item.filename().native() + std::string(infoSuffix));
}

namespace {

// The .trashinfo text of the item `trashedItem` names.
std::optional<TrashInfo> parseTrashInfo(const std::optional<std::string>& text,
                                        const std::filesystem::path& trashedItem) {
    if (!text) {
        return std::nullopt;
    }
    // Only the first group is the item's; anything after it belongs to extensions.
    const KeyFile keys = KeyFile::parse(*text);
    if (keys.groups.empty() || keys.groups.front().name != "Trash Info") {
        return std::nullopt;
    }
    const KeyFile::Group& info = keys.groups.front();
    const std::optional<std::string> written = info.first("Path");
    if (!written) {
        return std::nullopt;
    }
    const std::optional<std::string> path = percentDecoded(*written);
    if (!path || path->empty()) {
        return std::nullopt;
    }
    // The first date that reads as one.
    std::optional<std::chrono::system_clock::time_point> date;
    for (const KeyFile::Entry& entry : info.entries) {
        if (!date && entry.key == "DeletionDate" && entry.locale.empty()) {
            date = parseLocalDate(entry.value);
        }
    }
    std::filesystem::path original(*path);
    if (original.is_relative()) {
        // Relative paths start at the folder that holds the Trash folder.
        original = standardizedPath(trashedItem).parent_path().parent_path().parent_path() / original;
    }
    return TrashInfo{standardizedPath(original), date};
}

} // namespace

std::optional<TrashInfo> readTrashInfo(const std::filesystem::path& trashedItem) {
    return parseTrashInfo(readRegularFile(trashInfoPath(trashedItem), infoFileLimit), trashedItem);
}

std::optional<TrashInfo> readTrashInfo(const OpenTrash& trash, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return std::nullopt;
    }
    if (!trash.infoFolder) {
        return std::nullopt;
    }
    FileDescriptor file(::openat(trash.infoFolder.get(), (name + std::string(infoSuffix)).c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) > infoFileLimit) {
        return std::nullopt;
    }
    std::optional<std::string> text =
        readToEnd(file.get(), infoFileLimit, static_cast<std::size_t>(status.st_size));
    if (text && text->size() > infoFileLimit) {
        text.reset();
    }
    return parseTrashInfo(text, trash.files / name);
}

bool removeTrashInfo(const OpenTrash& trash, const std::string& name) {
    if (!trash.infoFolder) {
        return true; // no "info" folder when the Trash was opened: nothing to remove
    }
    return ::unlinkat(trash.infoFolder.get(), (name + std::string(infoSuffix)).c_str(), 0) == 0 ||
           errno == ENOENT;
}

std::optional<OpenTrash> openTrash(const std::filesystem::path& files) {
    const std::filesystem::path standard = standardizedPath(files);
    const std::filesystem::path trashPath = standard.parent_path();
    const std::string trashName = trashPath.filename().native();
    const bool shared = trashPath.parent_path().filename() == ".Trash";
    const std::filesystem::path root =
        shared ? trashPath.parent_path().parent_path() : trashPath.parent_path();
    std::vector<std::string> steps;
    if (shared) {
        steps.push_back(".Trash");
    }
    steps.push_back(trashName);
    steps.push_back("files");
    if (standard.filename() != "files" || trashName.empty() || root.empty()) {
        throw TrashFolderRefused("“" + files.native() + "” is not a Trash folder.", EINVAL);
    }
    auto refuse = [&](const std::filesystem::path& where, const std::string& why, int code) {
        throw TrashFolderRefused("The Trash “" + where.native() + "” was left alone: " + why, code);
    };

    FileDescriptor current(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        refuse(root, describe(errno), errno);
    }
    struct stat rootInfo {};
    if (::fstat(current.get(), &rootInfo) != 0) {
        refuse(root, describe(errno), errno);
    }
    // Whoever may rename entries in the folder that holds the Trash could put any folder of the user's under
    // its name.
    if (std::optional<std::string> why = unsafeHolder(rootInfo.st_uid, rootInfo.st_gid, rootInfo.st_mode)) {
        refuse(root / steps.front(), *why, EPERM);
    }
    OpenTrash opened;
    opened.files = files;
    std::filesystem::path where = root;
    // Opens the folder `step` below the open one as a real folder on the Trash's own file system.
    auto openStep = [&](int parent, const std::string& step, const std::filesystem::path& at,
                        struct statx& info) -> FileDescriptor {
        FileDescriptor next(
            ::openat(parent, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
        if (!next) {
            int code = errno;
            if (code == ENOENT) {
                return next;
            }
            refuse(at, code == ELOOP || code == ENOTDIR ? "it is a link or no folder." : describe(code) + ".",
                   code);
        }
        if (::statx(next.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS, &info) != 0) {
            refuse(at, describe(errno) + ".", errno);
        }
        if (isMountRoot(info) || makedev(info.stx_dev_major, info.stx_dev_minor) != rootInfo.st_dev) {
            refuse(at, "another file system is mounted there.", EXDEV);
        }
        return next;
    };
    for (const std::string& step : steps) {
        where /= step;
        struct statx info {};
        FileDescriptor next = openStep(current.get(), step, where, info);
        if (!next) {
            return std::nullopt;
        }
        if (step == ".Trash") {
            if ((info.stx_mode & S_ISVTX) == 0) {
                refuse(where, "it is shared without the sticky bit.", EPERM);
            }
            if (std::optional<std::string> why = unsafeHolder(info.stx_uid, info.stx_gid, info.stx_mode)) {
                refuse(where, *why, EPERM);
            }
        } else if (std::optional<std::string> why = notOwnFolder(info.stx_uid, info.stx_gid, info.stx_mode)) {
            // The Trash folder and its "files" alike: a step another user owns or may write in is theirs.
            refuse(where, *why, EPERM);
        }
        if (step == trashName) {
            opened.trash = FileDescriptor(::dup(next.get()));
            if (!opened.trash) {
                refuse(where, describe(errno) + ".", errno);
            }
        }
        current = std::move(next);
    }
    opened.filesFolder = std::move(current);
    // "info" may be missing (nothing to remove then), but never someone else's.
    struct statx info {};
    const std::filesystem::path infoPath = where.parent_path() / "info";
    opened.infoFolder = openStep(opened.trash.get(), "info", infoPath, info);
    if (opened.infoFolder) {
        if (std::optional<std::string> why = notOwnFolder(info.stx_uid, info.stx_gid, info.stx_mode)) {
            refuse(infoPath, *why, EPERM);
        }
    }
    return opened;
}

bool removeTrashInfo(const std::filesystem::path& trashedItem) {
    // Only an item of a Trash's "files" folder has a .trashinfo; never touch a look-alike path elsewhere.
    if (standardizedPath(trashedItem).parent_path().filename() != "files") {
        return true;
    }
    return ::unlink(trashInfoPath(trashedItem).c_str()) == 0 || errno == ENOENT;
}

} // namespace Platform
