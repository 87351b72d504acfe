#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Attribute lists: the calls that read many attributes of many directory entries at once, with the record
// layout their callers decode. Built on getdents64 and one statx per entry; block sharing comes from FIEMAP
// on file systems that can share blocks between files.
namespace Platform {

using attrgroup_t = std::uint32_t;

inline constexpr std::uint16_t ATTR_BIT_MAP_COUNT = 5;

// What the caller asks for: one bit mask per attribute group.
struct attrlist {
    std::uint16_t bitmapcount = ATTR_BIT_MAP_COUNT;
    std::uint16_t reserved = 0;
    attrgroup_t commonattr = 0;
    attrgroup_t volattr = 0;
    attrgroup_t dirattr = 0;
    attrgroup_t fileattr = 0;
    attrgroup_t forkattr = 0; // the extended common group when FSOPT_ATTR_CMN_EXTENDED is given
};

// The attributes a reply actually holds (ATTR_CMN_RETURNED_ATTRS), packed right after the length.
struct attribute_set_t {
    attrgroup_t commonattr;
    attrgroup_t volattr;
    attrgroup_t dirattr;
    attrgroup_t fileattr;
    attrgroup_t forkattr;
};

// A variable-length attribute: its data lies `attr_dataoffset` bytes after this reference.
struct attrreference_t {
    std::int32_t attr_dataoffset;
    std::uint32_t attr_length;
};

// Common group, in packing order (the returned set always comes first).
inline constexpr attrgroup_t ATTR_CMN_NAME = 0x00000001;           // attrreference_t, NUL-terminated bytes
inline constexpr attrgroup_t ATTR_CMN_OBJTYPE = 0x00000008;        // uint32_t, one of the object types below
inline constexpr attrgroup_t ATTR_CMN_MODTIME = 0x00000400;        // int64_t seconds, int64_t nanoseconds
inline constexpr attrgroup_t ATTR_CMN_FILEID = 0x02000000;         // uint64_t
inline constexpr attrgroup_t ATTR_CMN_RETURNED_ATTRS = 0x80000000; // attribute_set_t

// Directory group.
inline constexpr attrgroup_t ATTR_DIR_MOUNTSTATUS = 0x00000004; // uint32_t
inline constexpr std::uint32_t DIR_MNTSTATUS_MNTPOINT = 0x00000001;
inline constexpr attrgroup_t ATTR_DIR_ALLOCSIZE = 0x00000008; // int64_t bytes allocated to the folder itself

// File group.
inline constexpr attrgroup_t ATTR_FILE_LINKCOUNT = 0x00000001; // uint32_t
inline constexpr attrgroup_t ATTR_FILE_ALLOCSIZE = 0x00000004; // int64_t bytes allocated

// Extended common group (in the fork slot).
inline constexpr attrgroup_t ATTR_CMNEXT_PRIVATESIZE = 0x00000008;  // int64_t bytes shared with no other file
inline constexpr attrgroup_t ATTR_CMNEXT_CLONEID = 0x00000100;      // uint64_t; never supported here
inline constexpr attrgroup_t ATTR_CMNEXT_EXT_FLAGS = 0x00000200;    // uint64_t, EF_ flags
inline constexpr attrgroup_t ATTR_CMNEXT_CLONE_REFCNT = 0x00001000; // uint32_t; never supported here

// Extended flags.
inline constexpr std::uint64_t EF_MAY_SHARE_BLOCKS = 0x00000001;
inline constexpr std::uint64_t EF_SHARES_ALL_BLOCKS = 0x00000040;

// Options.
inline constexpr std::uint64_t FSOPT_NOFOLLOW = 0x00000001;
inline constexpr std::uint64_t FSOPT_PACK_INVAL_ATTRS = 0x00000008;
inline constexpr std::uint64_t FSOPT_ATTR_CMN_EXTENDED = 0x00000020;

// Object types (ATTR_CMN_OBJTYPE).
inline constexpr std::uint32_t VNON = 0;
inline constexpr std::uint32_t VREG = 1;
inline constexpr std::uint32_t VDIR = 2;
inline constexpr std::uint32_t VBLK = 3;
inline constexpr std::uint32_t VCHR = 4;
inline constexpr std::uint32_t VLNK = 5;
inline constexpr std::uint32_t VSOCK = 6;
inline constexpr std::uint32_t VFIFO = 7;

// Packs one record per entry of the open directory `dirfd`, from its current position on, into the buffer:
// a uint32_t record length, then the attributes in group and bit order, then the name's bytes. Returns the
// number of records packed, 0 at the end of the directory, or -1 with errno set (EINVAL for a request without
// ATTR_CMN_RETURNED_ATTRS or with an unknown attribute or option, ERANGE when not even one record fits,
// or the error of reading the directory). "." and ".." are not listed; an entry that vanished is left out.
int getattrlistbulk(int dirfd, attrlist* attrList, void* attrBuf, std::size_t attrBufSize,
                    std::uint64_t options);

// One record for the object at `path` (relative to `fd` for getattrlistat): a uint32_t length, then the
// attributes. A reply larger than the buffer is cut short and its length says how much was written. Returns 0
// or -1 with errno set.
int getattrlist(const char* path, attrlist* attrList, void* attrBuf, std::size_t attrBufSize,
                unsigned long options);
int getattrlistat(int fd, const char* path, attrlist* attrList, void* attrBuf, std::size_t attrBufSize,
                  unsigned long options);

// How a file's extents are shared, as FIEMAP reports them.
struct Extent {
    std::uint64_t length = 0;
    bool shared = false;
};
struct BlockSharing {
    std::int64_t privateBytes = 0; // bytes of unshared extents, at most the allocated size
    std::uint64_t flags = 0;       // EF_MAY_SHARE_BLOCKS, EF_SHARES_ALL_BLOCKS
    bool operator==(const BlockSharing&) const = default;
};
BlockSharing blockSharing(std::span<const Extent> extents, std::int64_t allocated);

} // namespace Platform
