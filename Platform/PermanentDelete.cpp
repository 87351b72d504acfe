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
    dev_t device = 0;
    std::int64_t blocks = 0; // 512-byte units allocated
    std::uint32_t links = 1;
};

struct Deletion {
    std::filesystem::path item;    // as the caller named it, for messages
    dev_t device = 0;              // the item's own file system
    std::int64_t* freed = nullptr; // allocated bytes of the files removed so far

    // Reads errno itself, before anything else can change it.
    [[noreturn]] void failWithErrno(const std::filesystem::path& where, const std::string& name = {}) const {
        int code = errno;
        fail(name.empty() ? where : where / name, code);
    }

    [[noreturn]] void fail(const std::filesystem::path& where, int code) const {
        std::string message = "“" + item.native() + "” couldn’t be deleted: ";
        if (where != item) {
            message += "“" + where.native() + "”: ";
        }
        throw DeleteError(message + std::generic_category().message(code), code);
    }

    // A file frees its blocks only with its last link.
    void count(const EntryStatus& status) const {
        if (freed != nullptr && status.links <= 1) {
            *freed += status.blocks * 512;
        }
    }

    [[noreturn]] void failMount(const std::filesystem::path& where) const {
        throw DeleteError("“" + item.native() + "” was not deleted: another file system is mounted at “" +
                              where.native() + "”",
                          EXDEV);
    }
};

std::optional<EntryStatus> entryStatus(int folderFd, const char* name) {
    struct statx info {};
    if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_BLOCKS | STATX_NLINK, &info) != 0) {
        return std::nullopt;
    }
    EntryStatus status;
    status.isFolder = S_ISDIR(info.stx_mode);
    status.isMountRoot =
        (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    status.device = makedev(info.stx_dev_major, info.stx_dev_minor);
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

// Walks the whole tree first: a mount anywhere inside refuses the deletion before anything is removed.
void checkTree(int folderFd, const std::filesystem::path& where, const Deletion& deletion) {
    for (const std::string& name : listNames(folderFd, deletion, where)) {
        std::optional<EntryStatus> status = examineEntry(folderFd, where, name, deletion);
        if (status && status->isFolder) {
            FileDescriptor child = openFolder(folderFd, name);
            if (!child) {
                if (errno == ENOENT) {
                    continue;
                }
                deletion.failWithErrno(where, name);
            }
            checkTree(child.get(), where / name, deletion);
        }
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

std::int64_t deletePermanentlyAt(int folderFd, const std::string& name, const std::filesystem::path& item,
                                 std::optional<FileIdentity> expected) {
    std::int64_t freed = 0;
    Deletion deletion{item, 0, &freed};
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        deletion.fail(item, EINVAL);
    }
    auto stale = [&] {
        throw DeleteError("“" + item.native() + "” was not deleted: it changed before it could be deleted",
                          ESTALE);
    };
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
    struct stat parentInfo {};
    if (::fstat(folderFd, &parentInfo) != 0) {
        deletion.failWithErrno(item);
    }
    if (status->isMountRoot || status->device != parentInfo.st_dev) {
        deletion.failMount(item);
    }
    deletion.device = status->device;

    if (status->isFolder) {
        FileDescriptor folder = openFolder(folderFd, name);
        if (!folder) {
            deletion.failWithErrno(item);
        }
        struct stat opened {};
        if (::fstat(folder.get(), &opened) != 0) {
            deletion.failWithErrno(item);
        }
        if (opened.st_dev != deletion.device) {
            deletion.failMount(item);
        }
        if (opened.st_ino != entry.st_ino || opened.st_dev != entry.st_dev) {
            stale();
        }
        checkTree(folder.get(), item, deletion);
        removeContents(folder.get(), item, deletion);
        if (::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) {
            deletion.failWithErrno(item);
        }
        return freed;
    }
    if (::unlinkat(folderFd, name.c_str(), 0) != 0) {
        deletion.failWithErrno(item);
    }
    deletion.count(*status);
    return freed;
}

} // namespace Platform
