/*
 * Takes a file's identity from a single statx call and compares two such identities.
 */
#include "Wrenbase/Removal/TrashedItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace Wrenbase {

std::optional<TrashedItem> TrashedItem::examine(int folderFd, const std::string& name,
                                                std::string trashPath) {
    struct statx info {};
    // The returned mask tells which fields were filled in: without type and inode there is no
    // identity, while a missing birth time is tolerated.
    if (::statx(folderFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0 ||
        (info.stx_mask & (STATX_TYPE | STATX_INO)) != (STATX_TYPE | STATX_INO)) {
        return std::nullopt;
    }
    TrashedItem item;
    item.trashPath = std::move(trashPath);
    item.device = static_cast<std::uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor));
    item.inode = info.stx_ino;
    item.kind = info.stx_mode & S_IFMT;
    if (info.stx_mask & STATX_BTIME) {
        item.bornNanoseconds = static_cast<std::int64_t>(info.stx_btime.tv_sec) * 1'000'000'000 +
                               static_cast<std::int64_t>(info.stx_btime.tv_nsec);
    }
    return item;
}

// The birth time tells apart a later file that was given a freed inode number; when either side
// lacks it, the other three fields decide.
bool TrashedItem::isSameItem(const TrashedItem& now) const {
    return device == now.device && inode == now.inode && kind == now.kind &&
           (!bornNanoseconds || !now.bornNanoseconds || *bornNanoseconds == *now.bornNanoseconds);
}

} // namespace Wrenbase
