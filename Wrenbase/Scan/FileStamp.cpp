/*
 * Takes an item's identity from one statx call: inode number and modification time, each left
 * absent when the file system did not report it.
 */
#include "Wrenbase/Scan/FileStamp.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace Wrenbase {

std::optional<FileStamp> FileStamp::read(const std::filesystem::path& url) {
    struct statx info {};
    if (::statx(AT_FDCWD, url.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO | STATX_MTIME,
                &info) != 0) {
        return std::nullopt;
    }
    FileStamp stamp;
    // A successful statx may still omit fields, and stx_mask tells which values are real.
    if (info.stx_mask & STATX_INO) {
        stamp.file = info.stx_ino;
    }
    if (info.stx_mask & STATX_MTIME) {
        stamp.modified = dateFromTimespec(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    }
    return stamp;
}

} // namespace Wrenbase
