/*
 * Answers getattrlist-style requests on Linux by gathering facts with statx and packing them into
 * variable-length records. prepare checks a request and turns it into a statx mask; what is learnt
 * of an object is collected in a Facts, to which fillSharing adds block sharing read from the
 * file's extent map; returnedSet then decides which attributes can be reported, and packRecord
 * writes them in the order of kSlots. getattrlistbulk does this for a directory's entries, using
 * packInLayout for the common shapes and the directory's read position to carry on between calls.
 * getattrlistat does it for one path.
 */
#include "Platform/AttributeList.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifndef STATX_ATTR_MOUNT_ROOT
// Some system headers lack this flag; the value belongs to the kernel's interface, and
// mountRootKnown asks the running kernel whether it reports it.
#define STATX_ATTR_MOUNT_ROOT 0x2000
#endif

namespace Platform {
namespace {

// A bit outside these sets makes prepare refuse the request: an attribute left out of a record
// unannounced would shift every slot after it for the reader.
constexpr attrgroup_t kCommonKnown =
    ATTR_CMN_NAME | ATTR_CMN_OBJTYPE | ATTR_CMN_MODTIME | ATTR_CMN_FILEID | ATTR_CMN_RETURNED_ATTRS;
constexpr attrgroup_t kDirKnown = ATTR_DIR_MOUNTSTATUS | ATTR_DIR_ALLOCSIZE;
constexpr attrgroup_t kFileKnown = ATTR_FILE_LINKCOUNT | ATTR_FILE_ALLOCSIZE;
constexpr attrgroup_t kExtendedKnown =
    ATTR_CMNEXT_PRIVATESIZE | ATTR_CMNEXT_CLONEID | ATTR_CMNEXT_EXT_FLAGS | ATTR_CMNEXT_CLONE_REFCNT;
constexpr std::uint64_t kKnownOptions = FSOPT_NOFOLLOW | FSOPT_PACK_INVAL_ATTRS | FSOPT_ATTR_CMN_EXTENDED;

// The validated request, with what it takes to answer it.
struct Request {
    attrlist list;
    bool packInvalid = false;
    unsigned statxMask = STATX_TYPE;
    bool wantsSharing = false; // extended flags or private size asked for
};

bool prepare(const attrlist* list, std::uint64_t options, bool bulk, Request& request) {
    if (list == nullptr || list->bitmapcount != ATTR_BIT_MAP_COUNT || (options & ~kKnownOptions) != 0 ||
        (list->commonattr & ~kCommonKnown) != 0 || list->volattr != 0 || (list->dirattr & ~kDirKnown) != 0 ||
        (list->fileattr & ~kFileKnown) != 0 || (list->forkattr & ~kExtendedKnown) != 0) {
        return false;
    }
    // Without the extended option the fork slot would mean fork attributes, which no object here has.
    if (list->forkattr != 0 && (options & FSOPT_ATTR_CMN_EXTENDED) == 0) {
        return false;
    }
    // In a listing, records differ by kind of object and by what could be read, so a reader needs
    // the returned set to tell which slots follow.
    if (bulk && (list->commonattr & ATTR_CMN_RETURNED_ATTRS) == 0) {
        return false;
    }
    request.list = *list;
    request.packInvalid = (options & FSOPT_PACK_INVAL_ATTRS) != 0;
    if (list->commonattr & ATTR_CMN_MODTIME) {
        request.statxMask |= STATX_MTIME;
    }
    if (list->commonattr & ATTR_CMN_FILEID) {
        request.statxMask |= STATX_INO;
    }
    if (list->fileattr & ATTR_FILE_LINKCOUNT) {
        request.statxMask |= STATX_NLINK;
    }
    request.wantsSharing = (list->forkattr & (ATTR_CMNEXT_EXT_FLAGS | ATTR_CMNEXT_PRIVATESIZE)) != 0;
    if ((list->fileattr & ATTR_FILE_ALLOCSIZE) || (list->dirattr & ATTR_DIR_ALLOCSIZE) ||
        request.wantsSharing) {
        request.statxMask |= STATX_BLOCKS;
    }
    // fillSharing compares inode numbers after opening the file, so the number is fetched even
    // when ATTR_CMN_FILEID was not asked for; returnedSet still reports it only on request.
    if (request.wantsSharing) {
        request.statxMask |= STATX_INO;
    }
    return true;
}

std::uint32_t objectType(std::uint32_t mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return VREG;
    case S_IFDIR:
        return VDIR;
    case S_IFBLK:
        return VBLK;
    case S_IFCHR:
        return VCHR;
    case S_IFLNK:
        return VLNK;
    case S_IFSOCK:
        return VSOCK;
    case S_IFIFO:
        return VFIFO;
    default:
        return VNON;
    }
}

// The directory's own record of the kind, used when statx fails. DT_UNKNOWN falls to VNON, which
// getattrlistbulk takes as a type not known.
std::uint32_t objectTypeOfDirent(unsigned char type) {
    switch (type) {
    case DT_REG:
        return VREG;
    case DT_DIR:
        return VDIR;
    case DT_BLK:
        return VBLK;
    case DT_CHR:
        return VCHR;
    case DT_LNK:
        return VLNK;
    case DT_SOCK:
        return VSOCK;
    case DT_FIFO:
        return VFIFO;
    default:
        return VNON;
    }
}

// Everything known about one object.
struct Facts {
    bool haveStat = false;
    struct statx info {};
    bool typeKnown = false;
    std::uint32_t type = VNON;
    bool isMountPoint = false;
    // Tells a known absence of sharing, with flags at 0, from an answer that could not be had.
    bool flagsValid = false;
    std::uint64_t flags = 0;
    bool privateValid = false;
    std::int64_t privateBytes = 0;

    // stx_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are
    // 4096 bytes. Without a stat this gives 0.
    std::int64_t allocated() const { return static_cast<std::int64_t>(info.stx_blocks) * 512; }
};

// Judged by file system type alone, and a failed fstatfs counts as no. An XFS volume made without
// reflinks still answers true; readSharing then simply meets no shared extent.
bool reflinkCapable(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) {
        return false;
    }
    auto type = static_cast<unsigned long>(info.f_type);
    return type == static_cast<unsigned long>(BTRFS_SUPER_MAGIC) ||
           type == static_cast<unsigned long>(XFS_SUPER_MAGIC);
}

// Sums extents for blockSharing and readSharing. With a shared extent of 8192 bytes and an
// unshared one of 4096, in a file of 12288 allocated bytes, result gives 4096 private bytes and
// EF_MAY_SHARE_BLOCKS alone; were both shared, it would give 0 and both flags.
struct SharingSum {
    std::uint64_t unshared = 0;
    std::size_t extents = 0;
    std::size_t shared = 0;

    void add(std::uint64_t length, bool isShared) {
        ++extents;
        if (isShared) {
            ++shared;
        } else {
            unshared += length;
        }
    }
    BlockSharing result(std::int64_t allocated) const {
        BlockSharing sharing;
        // An extent's length can exceed the space it takes on disk, as with compression, so the
        // sum is held to what is allocated; a negative allocation counts as 0.
        auto cap = static_cast<std::uint64_t>(std::max<std::int64_t>(allocated, 0));
        sharing.privateBytes = static_cast<std::int64_t>(std::min(unshared, cap));
        if (shared > 0) {
            sharing.flags |= EF_MAY_SHARE_BLOCKS;
            if (shared == extents) {
                sharing.flags |= EF_SHARES_ALL_BLOCKS;
            }
        }
        return sharing;
    }
};

// Reads the extent map of an open regular file. False when the file system cannot tell.
bool readSharing(int fd, std::int64_t allocated, BlockSharing& out) {
    // The map is read 64 extents at a time into a buffer on the stack. A file with 100 extents
    // takes two calls: the second starts where the 64th extent ends and gets the remaining 36,
    // fewer than the buffer holds, which ends the loop.
    constexpr std::size_t kExtents = 64;
    alignas(
        struct fiemap) unsigned char storage[sizeof(struct fiemap) + kExtents * sizeof(struct fiemap_extent)];
    auto* map = reinterpret_cast<struct fiemap*>(storage);
    SharingSum sum;
    std::uint64_t start = 0;
    for (;;) {
        std::memset(storage, 0, sizeof(storage));
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_extent_count = kExtents;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0) {
            return false;
        }
        std::uint32_t mapped = std::min<std::uint32_t>(map->fm_mapped_extents, kExtents);
        bool last = mapped == 0;
        for (std::uint32_t i = 0; i < mapped; ++i) {
            const auto& extent = map->fm_extents[i];
            sum.add(extent.fe_length, (extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0);
            if (extent.fe_flags & FIEMAP_EXTENT_LAST) {
                last = true;
            }
        }
        if (last || mapped < kExtents) {
            break;
        }
        const auto& tail = map->fm_extents[mapped - 1];
        std::uint64_t next = tail.fe_logical + tail.fe_length;
        // A next start that does not move forward would ask for the same extents for ever; the sum
        // so far is kept.
        if (next <= start || next >= FIEMAP_MAX_OFFSET) {
            break;
        }
        start = next;
    }
    out = sum.result(allocated);
    return true;
}

// Fills the extended flags and private size of an object whose stat is known. `openFile` opens the object for
// reading (it is only asked for regular files on file systems that can share blocks).
template <typename OpenFile> void fillSharing(Facts& facts, bool reflinks, OpenFile openFile) {
    if (!facts.haveStat || !facts.typeKnown) {
        return;
    }
    if (!reflinks) {
        // Nothing here can share blocks; how much is private is not reported, as on volumes without clones.
        facts.flagsValid = true;
        return;
    }
    if (facts.type == VDIR) {
        facts.flagsValid = true;
        return;
    }
    // Symbolic links, devices and the like are taken to own all their blocks and are not opened.
    if (facts.type != VREG) {
        facts.flagsValid = true;
        facts.privateValid = true;
        facts.privateBytes = facts.allocated();
        return;
    }
    // The file is opened by name after its stat was taken, so the name may lead to another object
    // by now; the inode number and kind are compared before the extent map is believed. A file
    // that cannot be opened or mapped leaves both answers invalid.
    int fd = openFile();
    if (fd < 0) {
        return;
    }
    struct stat check {};
    BlockSharing sharing;
    if (::fstat(fd, &check) == 0 && check.st_ino == facts.info.stx_ino && S_ISREG(check.st_mode) &&
        readSharing(fd, facts.allocated(), sharing)) {
        facts.flagsValid = true;
        facts.flags = sharing.flags;
        facts.privateValid = true;
        facts.privateBytes = sharing.privateBytes;
    }
    ::close(fd);
}

// The slots of kSlots take 88 bytes; with the length, this set, 256 bytes for a name of 255 and
// its NUL, and 8 for padding they make kLargestRecord, which must grow with any new slot.
constexpr std::size_t kSetSize = sizeof(attribute_set_t);
// A record with every attribute and the longest name, rounded up.
constexpr std::size_t kLargestRecord =
    4 + kSetSize + 8 + 4 + 16 + 8 + 4 + 8 + 4 + 8 + 8 + 8 + 8 + 4 + 256 + 8;

// The attributes a record holds, given what is known of the object.
attribute_set_t returnedSet(const Request& request, const Facts& facts, bool hasName) {
    const attrlist& list = request.list;
    attribute_set_t set{};
    // stx_mask names the fields the file system filled in, which can be fewer than were asked for;
    // a field it leaves out must not be reported.
    const unsigned got = facts.haveStat ? facts.info.stx_mask : 0;
    set.commonattr = list.commonattr & ATTR_CMN_RETURNED_ATTRS;
    if ((list.commonattr & ATTR_CMN_NAME) && hasName) {
        set.commonattr |= ATTR_CMN_NAME;
    }
    if ((list.commonattr & ATTR_CMN_OBJTYPE) && facts.typeKnown) {
        set.commonattr |= ATTR_CMN_OBJTYPE;
    }
    if ((list.commonattr & ATTR_CMN_MODTIME) && (got & STATX_MTIME)) {
        set.commonattr |= ATTR_CMN_MODTIME;
    }
    if ((list.commonattr & ATTR_CMN_FILEID) && (got & STATX_INO)) {
        set.commonattr |= ATTR_CMN_FILEID;
    }
    // Directory and file attributes exclude each other: a folder gets no link count and a file no
    // mount status, even when both were asked for.
    if (facts.haveStat && facts.typeKnown) {
        if (facts.type == VDIR) {
            set.dirattr = list.dirattr & ATTR_DIR_MOUNTSTATUS;
            if ((list.dirattr & ATTR_DIR_ALLOCSIZE) && (got & STATX_BLOCKS)) {
                set.dirattr |= ATTR_DIR_ALLOCSIZE;
            }
        } else {
            if ((list.fileattr & ATTR_FILE_LINKCOUNT) && (got & STATX_NLINK)) {
                set.fileattr |= ATTR_FILE_LINKCOUNT;
            }
            if ((list.fileattr & ATTR_FILE_ALLOCSIZE) && (got & STATX_BLOCKS)) {
                set.fileattr |= ATTR_FILE_ALLOCSIZE;
            }
        }
    }
    if ((list.forkattr & ATTR_CMNEXT_PRIVATESIZE) && facts.privateValid) {
        set.forkattr |= ATTR_CMNEXT_PRIVATESIZE;
    }
    if ((list.forkattr & ATTR_CMNEXT_EXT_FLAGS) && facts.flagsValid) {
        set.forkattr |= ATTR_CMNEXT_EXT_FLAGS;
    }
    return set;
}

// One attribute slot in packing order.
struct Slot {
    int group; // 0 common, 1 directory, 2 file, 3 extended
    attrgroup_t bit;
    std::size_t width;
};
// The order fixes the offsets in a record, so packRecord's writes must follow it and write values
// of these widths. With name, type and modification time and no returned set, the slots lie at 4,
// 12 and 16, after the 4-byte length, and the name's bytes begin at 32.
constexpr std::array<Slot, 12> kSlots{{
    {0, ATTR_CMN_NAME, sizeof(attrreference_t)},
    {0, ATTR_CMN_OBJTYPE, 4},
    {0, ATTR_CMN_MODTIME, 16},
    {0, ATTR_CMN_FILEID, 8},
    {1, ATTR_DIR_MOUNTSTATUS, 4},
    {1, ATTR_DIR_ALLOCSIZE, 8},
    {2, ATTR_FILE_LINKCOUNT, 4},
    {2, ATTR_FILE_ALLOCSIZE, 8},
    {3, ATTR_CMNEXT_PRIVATESIZE, 8},
    {3, ATTR_CMNEXT_CLONEID, 8},
    {3, ATTR_CMNEXT_EXT_FLAGS, 8},
    {3, ATTR_CMNEXT_CLONE_REFCNT, 4},
}};

using Groups = std::array<attrgroup_t, 4>;

std::size_t roundUp(std::size_t value, std::size_t to) {
    return (value + to - 1) / to * to;
}

// Copied with memcpy because a slot of 8 bytes may begin at an offset that is only a multiple of
// 4.
template <typename T> void put(unsigned char* out, std::size_t& at, T value) {
    std::memcpy(out + at, &value, sizeof(T));
    at += sizeof(T);
}

// One slot's value when the record holds it, or its room left zeroed when the slot is packed invalid.
template <typename T>
void putSlot(unsigned char* out, std::size_t& at, const Groups& packed, const Groups& returned, int group,
             attrgroup_t bit, T value) {
    if (packed[group] & bit) {
        if (returned[group] & bit) {
            std::memcpy(out + at, &value, sizeof(T));
        }
        at += sizeof(T);
    }
}

// Packs one record: length, returned set (when asked for), attribute slots, then the name's bytes. Returns
// the record's size; writes only when it fits `capacity`. Runs once per directory entry of every listing.
std::size_t packRecord(const Request& request, const Facts& facts, const char* name, std::size_t nameLength,
                       std::size_t alignment, unsigned char* out, std::size_t capacity) {
    const bool hasName = name != nullptr;
    const attribute_set_t set = returnedSet(request, facts, hasName);
    const attrlist& list = request.list;
    const Groups returned{set.commonattr, set.dirattr, set.fileattr, set.forkattr};
    // The slots a record holds: those returned, and with invalid ones packed, every one asked for.
    Groups packed = returned;
    // Packing every slot asked for puts an attribute at the same offset in all records of a
    // request; the returned set tells which of them hold a value. The bit for the returned set
    // itself matches no slot, so it adds no room.
    if (request.packInvalid) {
        packed = {list.commonattr, list.dirattr, list.fileattr, list.forkattr};
    }
    const bool withSet = (list.commonattr & ATTR_CMN_RETURNED_ATTRS) != 0;
    std::size_t fixed = withSet ? 4 + kSetSize : 4;
    for (const Slot& slot : kSlots) {
        if (packed[slot.group] & slot.bit) {
            fixed += slot.width;
        }
    }
    const bool nameData = (set.commonattr & ATTR_CMN_NAME) != 0;
    // For "notes" with fixed at 32, the name and its NUL take 6 bytes, rounded to 8, so the total
    // is 40.
    std::size_t total = fixed + (nameData ? roundUp(nameLength + 1, 4) : 0);
    total = roundUp(total, alignment);
    if (total > capacity) {
        return total;
    }
    std::memset(out, 0, total);
    std::size_t at = 0;
    put(out, at, static_cast<std::uint32_t>(total));
    if (withSet) {
        put(out, at, set);
    }
    if (packed[0] & ATTR_CMN_NAME) {
        if (nameData) {
            // The offset counts from the reference itself, not from the record: with fixed at 32
            // and the reference at 4 it is 28. The length includes the NUL.
            attrreference_t ref{static_cast<std::int32_t>(fixed - at),
                                static_cast<std::uint32_t>(nameLength + 1)};
            std::memcpy(out + at, &ref, sizeof(ref));
            std::memcpy(out + fixed, name, nameLength);
        }
        at += sizeof(attrreference_t);
    }
    struct Time {
        std::int64_t seconds;
        std::int64_t nanoseconds;
    };
    static_assert(sizeof(Time) == 16);
    putSlot(out, at, packed, returned, 0, ATTR_CMN_OBJTYPE, facts.type);
    putSlot(out, at, packed, returned, 0, ATTR_CMN_MODTIME,
            Time{static_cast<std::int64_t>(facts.info.stx_mtime.tv_sec),
                 static_cast<std::int64_t>(facts.info.stx_mtime.tv_nsec)});
    putSlot(out, at, packed, returned, 0, ATTR_CMN_FILEID, static_cast<std::uint64_t>(facts.info.stx_ino));
    putSlot(out, at, packed, returned, 1, ATTR_DIR_MOUNTSTATUS,
            facts.isMountPoint ? DIR_MNTSTATUS_MNTPOINT : std::uint32_t{0});
    putSlot(out, at, packed, returned, 1, ATTR_DIR_ALLOCSIZE, facts.allocated());
    putSlot(out, at, packed, returned, 2, ATTR_FILE_LINKCOUNT,
            static_cast<std::uint32_t>(facts.info.stx_nlink));
    putSlot(out, at, packed, returned, 2, ATTR_FILE_ALLOCSIZE, facts.allocated());
    putSlot(out, at, packed, returned, 3, ATTR_CMNEXT_PRIVATESIZE, facts.privateBytes);
    putSlot(out, at, packed, returned, 3, ATTR_CMNEXT_CLONEID, std::uint64_t{0}); // never returned
    // ATTR_CMNEXT_CLONE_REFCNT needs no write: it is the last slot, returnedSet does not report
    // it, its room was cleared above, and the name's place comes from fixed, not from at.
    putSlot(out, at, packed, returned, 3, ATTR_CMNEXT_EXT_FLAGS, facts.flags);
    return total;
}

// Where each slot lies in a record of one shape. Every entry of a listing whose statx answered all that was
// asked, and whose block sharing was not asked for, has one of two shapes (a folder's or any other object's):
// worked out once per call, such a record is packed without looking at each slot again.
struct Layout {
    attribute_set_t set{};
    std::size_t fixed = 0; // where the name's bytes begin
    bool withSet = false;
    bool nameData = false;
    // Offsets from the record's start; 0 for a slot the record does not hold.
    std::size_t name = 0;
    std::size_t type = 0;
    std::size_t modified = 0;
    std::size_t fileID = 0;
    std::size_t mountStatus = 0;
    std::size_t folderAllocated = 0;
    std::size_t linkCount = 0;
    std::size_t fileAllocated = 0;
    bool slotsAllReturned = true; // no slot is packed invalid, so every byte before the name is written
};

// Works the shape out from an imagined object of this type for which statx answered the whole
// mask, walking kSlots in packing order, so its offsets must agree with packRecord's. Any type but
// VDIR gives the same result, as returnedSet tells only folders apart.
Layout layoutFor(const Request& request, std::uint32_t type) {
    Facts facts;
    facts.haveStat = true;
    facts.info.stx_mask = request.statxMask;
    facts.typeKnown = true;
    facts.type = type;
    const attrlist& list = request.list;
    Layout layout;
    layout.set = returnedSet(request, facts, true);
    const Groups returned{layout.set.commonattr, layout.set.dirattr, layout.set.fileattr,
                          layout.set.forkattr};
    const Groups packed =
        request.packInvalid ? Groups{list.commonattr, list.dirattr, list.fileattr, list.forkattr} : returned;
    layout.withSet = (list.commonattr & ATTR_CMN_RETURNED_ATTRS) != 0;
    layout.nameData = (layout.set.commonattr & ATTR_CMN_NAME) != 0;
    // Slots begin after the 4-byte length, so no slot lies at 0 and that offset is free to mean
    // absent.
    std::size_t at = layout.withSet ? 4 + kSetSize : 4;
    for (const Slot& slot : kSlots) {
        if ((packed[slot.group] & slot.bit) == 0) {
            continue;
        }
        // The slot keeps its room but gets no offset, so packInLayout skips it and clears the
        // whole record to leave it zero.
        if ((returned[slot.group] & slot.bit) == 0) {
            layout.slotsAllReturned = false;
        } else if (slot.group == 0 && slot.bit == ATTR_CMN_NAME) {
            layout.name = at;
        } else if (slot.group == 0 && slot.bit == ATTR_CMN_OBJTYPE) {
            layout.type = at;
        } else if (slot.group == 0 && slot.bit == ATTR_CMN_MODTIME) {
            layout.modified = at;
        } else if (slot.group == 0 && slot.bit == ATTR_CMN_FILEID) {
            layout.fileID = at;
        } else if (slot.group == 1 && slot.bit == ATTR_DIR_MOUNTSTATUS) {
            layout.mountStatus = at;
        } else if (slot.group == 1 && slot.bit == ATTR_DIR_ALLOCSIZE) {
            layout.folderAllocated = at;
        } else if (slot.group == 2 && slot.bit == ATTR_FILE_LINKCOUNT) {
            layout.linkCount = at;
        } else if (slot.group == 2 && slot.bit == ATTR_FILE_ALLOCSIZE) {
            layout.fileAllocated = at;
        } else {
            layout.slotsAllReturned = false; // an extended slot: never in a shape packed this way
        }
        at += slot.width;
    }
    layout.fixed = at;
    return layout;
}

// Whether an entry's record has the shape its layout describes.
bool fitsLayout(const Request& request, const Facts& facts) {
    // A full mask includes STATX_TYPE, so the type is known too. Sharing answers can be missing
    // for one file and not the next, so such requests go through packRecord.
    return facts.haveStat && !request.wantsSharing &&
           (facts.info.stx_mask & request.statxMask) == request.statxMask;
}

// Packs a record of a known shape, as packRecord would. Returns the record's size; writes only when it fits.
std::size_t packInLayout(const Layout& layout, const Facts& facts, const char* name, std::size_t nameLength,
                         unsigned char* out, std::size_t capacity) {
    // With fixed at 44 and a name of 4 bytes, the name takes 8 with its NUL and padding, and 52 is
    // rounded up to 56. The NUL at 48 and the padding after it fill exactly the last 8 bytes, the
    // most they can take.
    std::size_t total = layout.fixed + (layout.nameData ? roundUp(nameLength + 1, 4) : 0);
    total = roundUp(total, 8);
    if (total > capacity) {
        return total;
    }
    if (layout.slotsAllReturned) {
        // Every byte before the name is written below; the name's NUL and padding lie in the last 8 bytes.
        std::memset(out + total - 8, 0, 8);
    } else {
        std::memset(out, 0, total);
    }
    std::size_t at = 0;
    put(out, at, static_cast<std::uint32_t>(total));
    if (layout.withSet) {
        put(out, at, layout.set);
    }
    if (layout.name != 0) {
        attrreference_t ref{static_cast<std::int32_t>(layout.fixed - layout.name),
                            static_cast<std::uint32_t>(nameLength + 1)};
        std::memcpy(out + layout.name, &ref, sizeof(ref));
        std::memcpy(out + layout.fixed, name, nameLength);
    }
    if (layout.type != 0) {
        std::memcpy(out + layout.type, &facts.type, 4);
    }
    if (layout.modified != 0) {
        const std::int64_t time[2] = {static_cast<std::int64_t>(facts.info.stx_mtime.tv_sec),
                                      static_cast<std::int64_t>(facts.info.stx_mtime.tv_nsec)};
        std::memcpy(out + layout.modified, time, sizeof(time));
    }
    if (layout.fileID != 0) {
        const auto fileID = static_cast<std::uint64_t>(facts.info.stx_ino);
        std::memcpy(out + layout.fileID, &fileID, 8);
    }
    if (layout.mountStatus != 0) {
        const std::uint32_t status = facts.isMountPoint ? DIR_MNTSTATUS_MNTPOINT : 0;
        std::memcpy(out + layout.mountStatus, &status, 4);
    }
    const std::int64_t allocated = facts.allocated();
    if (layout.folderAllocated != 0) {
        std::memcpy(out + layout.folderAllocated, &allocated, 8);
    }
    if (layout.linkCount != 0) {
        const auto links = static_cast<std::uint32_t>(facts.info.stx_nlink);
        std::memcpy(out + layout.linkCount, &links, 4);
    }
    if (layout.fileAllocated != 0) {
        std::memcpy(out + layout.fileAllocated, &allocated, 8);
    }
    return total;
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A clear attribute bit means that the object is no mount root only when the kernel says it
// reports that bit; otherwise it tells nothing.
bool mountRootKnown(const struct statx& info) {
    return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
}

} // namespace

// Gives the same sums as readSharing for extents already at hand, with no file opened.
BlockSharing blockSharing(std::span<const Extent> extents, std::int64_t allocated) {
    SharingSum sum;
    for (const Extent& extent : extents) {
        sum.add(extent.length, extent.shared);
    }
    return sum.result(allocated);
}

// Packs as many entries as fit and returns their number, 0 at the end of the directory, or -1 with
// errno set. Calls move the directory's position, so a caller repeats them on the same descriptor
// until it gets 0; two readers sharing that position would each miss entries.
int getattrlistbulk(int dirfd, attrlist* attrList, void* attrBuf, std::size_t attrBufSize,
                    std::uint64_t options) {
    Request request;
    if (!prepare(attrList, options, true, request)) {
        errno = EINVAL;
        return -1;
    }
    if (attrBuf == nullptr) {
        errno = EFAULT;
        return -1;
    }
    // The directory's position is the only state between calls: a record that does not fit is read again by
    // the next call, from the position just before it. That position is the previous entry's offset; only
    // when the buffer may not hold even one record is the starting position needed as well.
    off_t resume = 0;
    bool resumeKnown = false;
    if (attrBufSize < kLargestRecord) {
        resumeKnown = true;
        resume = ::lseek(dirfd, 0, SEEK_CUR);
        if (resume < 0) {
            // lseek fails with ESPIPE on a pipe or socket, which for a caller of this function
            // means that it is no directory.
            if (errno == ESPIPE) {
                errno = ENOTDIR;
            }
            return -1;
        }
    }
    auto* out = static_cast<unsigned char*>(attrBuf);
    std::size_t used = 0;
    int count = 0;

    bool needDirDevice = (request.list.dirattr & ATTR_DIR_MOUNTSTATUS) != 0;
    bool haveDirDevice = false;
    struct stat dirInfo {};
    int reflinks = -1; // unknown until a record needs it
    bool layoutsMade = false;
    Layout folderLayout;
    Layout otherLayout;

    alignas(8) unsigned char entries[32768];
    for (;;) {
        // One batch of directory entries per call that packs anything: fewer reads of the directory overall.
        if (count > 0) {
            return count;
        }
        // Reached again only while nothing was packed, as when a batch held just "." and ".." or
        // removed entries.
        ssize_t filled = ::getdents64(dirfd, entries, sizeof(entries));
        if (filled <= 0) {
            return filled < 0 ? -1 : 0;
        }
        for (ssize_t pos = 0; pos < filled;) {
            auto* entry = reinterpret_cast<struct dirent64*>(entries + pos);
            pos += entry->d_reclen;
            const char* name = entry->d_name;
            if (isDotOrDotDot(name)) {
                resume = entry->d_off;
                resumeKnown = true;
                continue;
            }
            Facts facts;
            // The entry itself is examined, not a link's target, and AT_NO_AUTOMOUNT keeps a
            // listing from setting off mounts.
            if (::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, request.statxMask, &facts.info) ==
                0) {
                facts.haveStat = true;
                facts.typeKnown = (facts.info.stx_mask & STATX_TYPE) != 0;
                facts.type = facts.typeKnown ? objectType(facts.info.stx_mode) : VNON;
            } else if (errno == ENOENT) {
                resume = entry->d_off; // removed since the directory was read
                resumeKnown = true;
                continue;
            } else {
                // Listed but not examinable (a folder without search permission): name and kind only.
                facts.type = objectTypeOfDirent(entry->d_type);
                facts.typeKnown = facts.type != VNON;
            }
            // When the kernel does not report mount roots, a folder whose device differs from the
            // listed one's counts as a mount point; if the listed folder's device cannot be read,
            // the answer is no.
            if (facts.haveStat && facts.type == VDIR && needDirDevice) {
                if (mountRootKnown(facts.info)) {
                    facts.isMountPoint = (facts.info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
                } else {
                    if (!haveDirDevice) {
                        haveDirDevice = ::fstat(dirfd, &dirInfo) == 0;
                    }
                    facts.isMountPoint = haveDirDevice && makedev(facts.info.stx_dev_major,
                                                                  facts.info.stx_dev_minor) != dirInfo.st_dev;
                }
            }
            if (request.wantsSharing && !facts.isMountPoint) {
                if (reflinks < 0) {
                    reflinks = reflinkCapable(dirfd) ? 1 : 0;
                }
                // O_NONBLOCK keeps the open from waiting should the name have become a FIFO, and
                // O_NOFOLLOW makes it fail on a symbolic link.
                fillSharing(facts, reflinks == 1, [&] {
                    return ::openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
                });
            }
            const std::size_t nameLength = std::strlen(name);
            std::size_t need = 0;
            if (fitsLayout(request, facts)) {
                if (!layoutsMade) {
                    folderLayout = layoutFor(request, VDIR);
                    otherLayout = layoutFor(request, VREG);
                    layoutsMade = true;
                }
                need = packInLayout(facts.type == VDIR ? folderLayout : otherLayout, facts, name, nameLength,
                                    out + used, attrBufSize - used);
            } else {
                need = packRecord(request, facts, name, nameLength, 8, out + used, attrBufSize - used);
            }
            // d_off is the position after its entry, so seeking to that of the last entry handled
            // makes the next call begin with this one. With 100 bytes and records of 40, two are
            // packed; the third needs 40 of the 20 left, and the call returns 2.
            if (need > attrBufSize - used) {
                if (resumeKnown) {
                    ::lseek(dirfd, resume, SEEK_SET);
                }
                // Not even one record fits: the caller must come back with a larger buffer, and
                // the position again stands before this entry.
                if (count == 0) {
                    errno = ERANGE;
                    return -1;
                }
                return count;
            }
            used += need;
            ++count;
            resume = entry->d_off;
            resumeKnown = true;
        }
    }
}

// Answers for one path and returns 0, or -1 with errno set. Errors of statx are passed on, while a
// failure to learn about block sharing only leaves those attributes out.
int getattrlistat(int fd, const char* path, attrlist* attrList, void* attrBuf, std::size_t attrBufSize,
                  unsigned long options) {
    Request request;
    if (!prepare(attrList, options, false, request)) {
        errno = EINVAL;
        return -1;
    }
    if (path == nullptr || attrBuf == nullptr) {
        errno = EFAULT;
        return -1;
    }
    if (attrBufSize < sizeof(std::uint32_t)) {
        errno = ERANGE;
        return -1;
    }
    const bool noFollow = (options & FSOPT_NOFOLLOW) != 0;
    Facts facts;
    if (::statx(fd, path, (noFollow ? AT_SYMLINK_NOFOLLOW : 0) | AT_NO_AUTOMOUNT, request.statxMask,
                &facts.info) != 0) {
        return -1;
    }
    facts.haveStat = true;
    facts.typeKnown = (facts.info.stx_mask & STATX_TYPE) != 0;
    facts.type = facts.typeKnown ? objectType(facts.info.stx_mode) : VNON;
    facts.isMountPoint =
        mountRootKnown(facts.info) && (facts.info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    if (request.wantsSharing) {
        // O_PATH gives a handle for fstatfs without needing read permission on the object or
        // opening a device or FIFO for use.
        int handle = ::openat(fd, path, O_PATH | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
        if (handle >= 0) {
            bool reflinks = reflinkCapable(handle);
            ::close(handle);
            fillSharing(facts, reflinks, [&] {
                return ::openat(fd, path,
                                O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
            });
        }
    }

    // The object's name is the last component of the path.
    std::string_view whole(path);
    // "/usr/lib/" gives the name "lib"; the size test keeps "/" whole, which is then its own name.
    while (whole.size() > 1 && whole.back() == '/') {
        whole.remove_suffix(1);
    }
    std::size_t slash = whole.rfind('/');
    std::string_view name =
        (slash == std::string_view::npos || whole == "/") ? whole : whole.substr(slash + 1);
    std::array<char, 512> nameCopy{};
    std::size_t nameLength = std::min(name.size(), nameCopy.size() - 1);
    std::memcpy(nameCopy.data(), name.data(), nameLength);

    std::array<unsigned char, 1024> reply{};
    std::size_t total =
        packRecord(request, facts, nameCopy.data(), nameLength, 4, reply.data(), reply.size());
    // A buffer too small for the record gets its first bytes and the call still succeeds, unlike
    // in getattrlistbulk. The length is rewritten to the bytes copied: a record of 40 in a buffer
    // of 24 says 24.
    std::size_t written = std::min({total, attrBufSize, reply.size()});
    auto length = static_cast<std::uint32_t>(written);
    std::memcpy(reply.data(), &length, sizeof(length));
    std::memcpy(attrBuf, reply.data(), written);
    return 0;
}

int getattrlist(const char* path, attrlist* attrList, void* attrBuf, std::size_t attrBufSize,
                unsigned long options) {
    return getattrlistat(AT_FDCWD, path, attrList, attrBuf, attrBufSize, options);
}

} // namespace Platform
