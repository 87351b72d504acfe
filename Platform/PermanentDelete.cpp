#include "Platform/PermanentDelete.h"

#include "Platform/DirectoryListing.h"
#include "Platform/FileDescriptor.h"
#include "Platform/URLPaths.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

struct EntryStatus {
    bool isFolder = false;
    bool isMountRoot = false;
    bool unchangeable = false; // immutable or append-only: the kernel refuses to unlink it or empty it
    dev_t device = 0;
    std::uint64_t inode = 0;
    uid_t owner = 0;
    mode_t mode = 0;
    std::int64_t blocks = 0; // 512-byte units allocated
    std::uint32_t links = 1;
};

struct Deletion {
    std::filesystem::path item;    // as the caller named it, for messages
    dev_t device = 0;              // the item's own file system
    std::int64_t* freed = nullptr; // allocated bytes of the files removed so far
    // Previewing: the bytes the files found would free, a file of several links once all of them were found.
    std::int64_t* foreseen = nullptr;
    LinkCounts* links = nullptr;

    // Reads errno itself, before anything else can change it.
    [[noreturn]] void failWithErrno(const std::filesystem::path& where, const std::string& name = {}) const {
        int code = errno;
        fail(name.empty() ? where : where / name, code);
    }

    [[noreturn]] void fail(const std::filesystem::path& where, int code) const {
        std::string reason;
        if (where != item) {
            reason = "“" + where.native() + "”: ";
        }
        reason += std::generic_category().message(code);
        throw DeleteError("“" + item.native() + "” couldn’t be deleted: " + reason, code, reason, false);
    }

    // Refused before anything of the item is removed: it is left whole.
    [[noreturn]] void refuse(std::string reason, int code) const {
        throw DeleteError("“" + item.native() + "” was not deleted: " + reason, code, reason, true);
    }

    [[noreturn]] void refuseUnreadable(const std::filesystem::path& where) const {
        int code = errno;
        refuse("“" + where.native() + "” can’t be read: " + std::generic_category().message(code), code);
    }

    [[noreturn]] void refuseUndeletable(const std::filesystem::path& where, int code) const {
        refuse("“" + where.native() + "” can’t be deleted: " + std::generic_category().message(code), code);
    }

    void foresee(const EntryStatus& status) const {
        if (foreseen == nullptr) {
            return;
        }
        if (status.links <= 1 || links == nullptr) {
            *foreseen += status.links <= 1 ? status.blocks * 512 : 0;
            return;
        }
        // Its blocks are freed with its last link: counted when the walk has met every one.
        if (++(*links)[{static_cast<std::uint64_t>(status.device), status.inode}] == status.links) {
            *foreseen += status.blocks * 512;
        }
    }

    // A file frees its blocks only with its last link.
    void count(const EntryStatus& status) const {
        if (freed != nullptr && status.links <= 1) {
            *freed += status.blocks * 512;
        }
    }

    [[noreturn]] void failMount(const std::filesystem::path& where) const {
        refuse("another file system is mounted at “" + where.native() + "”", EXDEV);
    }
};

std::optional<EntryStatus> entryStatus(int folderFd, const char* name) {
    struct statx info {};
    if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_BLOCKS | STATX_NLINK, &info) != 0) {
        return std::nullopt;
    }
    EntryStatus status;
    status.isFolder = S_ISDIR(info.stx_mode);
    status.isMountRoot =
        (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    status.unchangeable = (info.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
    status.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    status.inode = info.stx_ino;
    status.owner = info.stx_uid;
    status.mode = info.stx_mode;
    status.blocks = static_cast<std::int64_t>(info.stx_blocks);
    status.links = info.stx_nlink;
    return status;
}

bool crossesMount(const EntryStatus& status, dev_t device) {
    return status.isMountRoot || status.device != device;
}

// The names in an open folder, read whole before anything in it changes.
std::vector<std::string> listNames(int folderFd, const Deletion& deletion,
                                   const std::filesystem::path& where) {
    std::optional<std::vector<std::string>> names = namesIn(folderFd);
    if (!names) {
        deletion.failWithErrno(where);
    }
    return std::move(*names);
}

FileDescriptor openFolder(int parentFd, const std::string& name) {
    return FileDescriptor(
        ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
}

// An entry of a folder being walked; absent when it has gone meanwhile. Another file system there refuses the
// deletion.
std::optional<EntryStatus> examineEntry(int folderFd, const std::filesystem::path& where,
                                        const std::string& name, const Deletion& deletion) {
    std::optional<EntryStatus> status = entryStatus(folderFd, name.c_str());
    if (!status) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        deletion.failWithErrno(where, name);
    }
    if (crossesMount(*status, deletion.device)) {
        deletion.failMount(where / name);
    }
    return status;
}

// 0 when this process may remove entries of the open folder, else the errno that says why not.
int changeAccess(int folderFd) {
    return ::faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Whether the entry `entry` of a folder (`folder`, whose changeAccess is `access`) could be unlinked by this
// process, as the kernel decides it; refuses the deletion when not.
void checkRemovable(int access, const EntryStatus& folder, const std::filesystem::path& where,
                    const EntryStatus& entry, const Deletion& deletion) {
    if (entry.unchangeable) {
        deletion.refuseUndeletable(where, EPERM);
    }
    if (access != 0) {
        deletion.refuseUndeletable(where, access);
    }
    // In a folder with the sticky bit only the owner of an entry or of the folder may remove it.
    const uid_t self = ::geteuid();
    if ((folder.mode & S_ISVTX) != 0 && self != 0 && folder.owner != self && entry.owner != self) {
        deletion.refuseUndeletable(where, EPERM);
    }
}

// Walks the whole tree first: a mount anywhere inside, a folder that cannot be read or an entry that cannot
// be removed refuses the deletion before anything is removed, so an item is deleted whole or left whole.
void checkTree(int folderFd, const EntryStatus& folder, const std::filesystem::path& where,
               const Deletion& deletion) {
    std::optional<std::vector<std::string>> names = namesIn(folderFd);
    if (!names) {
        deletion.refuseUnreadable(where);
    }
    const int access = names->empty() ? 0 : changeAccess(folderFd);
    for (const std::string& name : *names) {
        std::optional<EntryStatus> status = entryStatus(folderFd, name.c_str());
        if (!status) {
            if (errno == ENOENT) {
                continue;
            }
            deletion.refuseUnreadable(where / name);
        }
        if (crossesMount(*status, deletion.device)) {
            deletion.failMount(where / name);
        }
        checkRemovable(access, folder, where / name, *status, deletion);
        if (!status->isFolder) {
            deletion.foresee(*status);
            continue;
        }
        FileDescriptor child = openFolder(folderFd, name);
        if (!child) {
            if (errno == ENOENT) {
                continue;
            }
            deletion.refuseUnreadable(where / name);
        }
        checkTree(child.get(), *status, where / name, deletion);
    }
}

void removeContents(int folderFd, const std::filesystem::path& where, const Deletion& deletion) {
    for (const std::string& name : listNames(folderFd, deletion, where)) {
        // Checked again: something may have been mounted since the first walk.
        std::optional<EntryStatus> status = examineEntry(folderFd, where, name, deletion);
        if (!status) {
            continue;
        }
        if (status->isFolder) {
            FileDescriptor child = openFolder(folderFd, name);
            if (child) {
                struct stat opened {};
                if (::fstat(child.get(), &opened) != 0) {
                    deletion.failWithErrno(where, name);
                }
                if (opened.st_dev != deletion.device) {
                    deletion.failMount(where / name);
                }
                removeContents(child.get(), where / name, deletion);
                if (::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
                    deletion.failWithErrno(where, name);
                }
                continue;
            }
            if (errno == ENOENT) {
                continue;
            }
            if (errno != ENOTDIR && errno != ELOOP) {
                deletion.failWithErrno(where, name);
            }
            // Replaced by a file or a link since it was examined: remove that entry itself.
            status = entryStatus(folderFd, name.c_str());
            if (!status) {
                continue;
            }
        }
        if (::unlinkat(folderFd, name.c_str(), 0) != 0) {
            if (errno != ENOENT) {
                deletion.failWithErrno(where, name);
            }
            continue;
        }
        deletion.count(*status);
    }
}

} // namespace

std::int64_t deletePermanently(const std::filesystem::path& item) {
    std::filesystem::path standard = standardizedPath(item);
    std::string name = standard.filename().native();
    Deletion deletion{item};
    if (name.empty() || name == "." || name == "..") {
        deletion.fail(item, EINVAL);
    }
    std::filesystem::path parentPath = standard.parent_path();
    if (parentPath.empty()) {
        parentPath = ".";
    }
    FileDescriptor parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) {
        deletion.failWithErrno(item);
    }
    return deletePermanentlyAt(parent.get(), name, item);
}

namespace {

struct Prepared {
    EntryStatus status;
    FileDescriptor folder; // the item, when it is a folder
};

// Examines the item and, when it is a folder, everything in it, refusing the deletion before anything is
// removed when any of it cannot be.
Prepared prepare(int folderFd, const std::string& name, const std::optional<FileIdentity>& expected,
                 Deletion& deletion) {
    const std::filesystem::path& item = deletion.item;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        deletion.fail(item, EINVAL);
    }
    auto stale = [&] { deletion.refuse("it changed before it could be deleted", ESTALE); };
    struct stat entry {};
    if (::fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        deletion.failWithErrno(item);
    }
    if (expected && (static_cast<std::uint64_t>(entry.st_dev) != expected->device ||
                     static_cast<std::uint64_t>(entry.st_ino) != expected->inode)) {
        stale();
    }
    std::optional<EntryStatus> status = entryStatus(folderFd, name.c_str());
    if (!status) {
        deletion.failWithErrno(item);
    }
    std::optional<EntryStatus> parent = entryStatus(folderFd, ".");
    if (!parent) {
        deletion.failWithErrno(item);
    }
    if (status->isMountRoot || status->device != parent->device) {
        deletion.failMount(item);
    }
    deletion.device = status->device;
    checkRemovable(changeAccess(folderFd), *parent, item, *status, deletion);
    Prepared prepared{*status, FileDescriptor()};
    if (!status->isFolder) {
        return prepared;
    }
    prepared.folder = openFolder(folderFd, name);
    if (!prepared.folder) {
        deletion.refuseUnreadable(item);
    }
    struct stat opened {};
    if (::fstat(prepared.folder.get(), &opened) != 0) {
        deletion.failWithErrno(item);
    }
    if (opened.st_dev != deletion.device) {
        deletion.failMount(item);
    }
    if (opened.st_ino != entry.st_ino || opened.st_dev != entry.st_dev) {
        stale();
    }
    checkTree(prepared.folder.get(), *status, item, deletion);
    return prepared;
}

} // namespace

std::int64_t deletePermanentlyAt(int folderFd, const std::string& name, const std::filesystem::path& item,
                                 std::optional<FileIdentity> expected) {
    std::int64_t freed = 0;
    Deletion deletion{item, 0, &freed};
    Prepared prepared = prepare(folderFd, name, expected, deletion);
    if (prepared.status.isFolder) {
        removeContents(prepared.folder.get(), item, deletion);
        if (::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) {
            deletion.failWithErrno(item);
        }
        return freed;
    }
    if (::unlinkat(folderFd, name.c_str(), 0) != 0) {
        deletion.failWithErrno(item);
    }
    deletion.count(prepared.status);
    return freed;
}

DeletionPreview previewDeletionAt(int folderFd, const std::string& name, const std::filesystem::path& item,
                                  LinkCounts* links) {
    std::int64_t bytes = 0;
    // The links of an item that stays are not counted towards another's.
    LinkCounts seen = links != nullptr ? *links : LinkCounts{};
    Deletion deletion{item, 0, nullptr, &bytes, &seen};
    try {
        Prepared prepared = prepare(folderFd, name, std::nullopt, deletion);
        if (!prepared.status.isFolder) {
            deletion.foresee(prepared.status);
        }
    } catch (const DeleteError& refused) {
        return {0, refused};
    }
    if (links != nullptr) {
        *links = std::move(seen);
    }
    return {bytes, std::nullopt};
}

} // namespace Platform
