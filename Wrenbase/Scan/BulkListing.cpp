/*
 * Decodes one packed record of a macOS bulk directory listing into an Entry. The returned
 * attribute set at its head tells which fields follow, so the decoder first validates the name,
 * then computes every field's offset from those bits, checks the total against the buffer once,
 * and only then reads the values. Fields the record lacks keep the Entry defaults.
 */
#include "Wrenbase/Scan/BulkListing.h"

#include "Platform/AttributeList.h"

#include <cstring>

namespace Wrenbase::BulkListing {

namespace {

// Copies the bytes out because fields are packed and may be misaligned for their type: without an
// object type, the 8-byte seconds value starts at 28.
template <typename T> T readAt(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

} // namespace

std::optional<Entry> decode(std::size_t offset, std::span<const unsigned char> buffer) {
    using namespace Platform;
    // Returned set (20 bytes) and the name reference (8 bytes) come first.
    constexpr std::size_t kHead = sizeof(attribute_set_t) + sizeof(attrreference_t);
    // The offset is tested first, since the unsigned subtraction would wrap to a huge room if it
    // lay past the end.
    if (offset > buffer.size() || buffer.size() - offset < kHead) {
        return std::nullopt;
    }
    const unsigned char* base = buffer.data() + offset;
    const std::size_t room = buffer.size() - offset;
    const auto common = readAt<attrgroup_t>(base + 0);
    const auto directory = readAt<attrgroup_t>(base + 8);
    const auto file = readAt<attrgroup_t>(base + 12);
    const auto fork = readAt<attrgroup_t>(base + 16);
    if ((common & ATTR_CMN_NAME) == 0) {
        return std::nullopt;
    }

    // The name must lie inside the buffer and end in its NUL.
    const auto reference = readAt<attrreference_t>(base + 20);
    // The data offset counts from the reference itself, which sits at byte 20. With type, time and
    // file ID present the fixed fields end at 56, so a name placed right behind them has offset
    // 36.
    const std::int64_t nameStart = 20 + static_cast<std::int64_t>(reference.attr_dataoffset);
    // Zero length and a negative start are ruled out first, as the cast and the index of the last
    // byte rely on both.
    if (reference.attr_length == 0 || nameStart < 0 ||
        static_cast<std::uint64_t>(nameStart) + reference.attr_length > room ||
        base[nameStart + reference.attr_length - 1] != 0) {
        return std::nullopt;
    }

    // Each slot's offset follows from the ones before it: the record's shape is known before any is read.
    const bool hasType = (common & ATTR_CMN_OBJTYPE) != 0;
    const bool hasModified = (common & ATTR_CMN_MODTIME) != 0;
    const bool hasFileID = (common & ATTR_CMN_FILEID) != 0;
    const bool hasMountStatus = (directory & ATTR_DIR_MOUNTSTATUS) != 0;
    const bool hasFolderAllocated = (directory & ATTR_DIR_ALLOCSIZE) != 0;
    const bool hasLinkCount = (file & ATTR_FILE_LINKCOUNT) != 0;
    const bool hasFileAllocated = (file & ATTR_FILE_ALLOCSIZE) != 0;
    const bool hasFlags = (fork & ATTR_CMNEXT_EXT_FLAGS) != 0;
    const std::size_t typeAt = kHead;
    // An absent field takes no space: with a type but no modification time, the file ID moves from
    // 48 to 32.
    const std::size_t modifiedAt = typeAt + (hasType ? 4 : 0);
    const std::size_t fileIDAt = modifiedAt + (hasModified ? 16 : 0);
    const std::size_t mountStatusAt = fileIDAt + (hasFileID ? 8 : 0);
    const std::size_t folderAllocatedAt = mountStatusAt + (hasMountStatus ? 4 : 0);
    const std::size_t linkCountAt = folderAllocatedAt + (hasFolderAllocated ? 8 : 0);
    const std::size_t fileAllocatedAt = linkCountAt + (hasLinkCount ? 4 : 0);
    const std::size_t flagsAt = fileAllocatedAt + (hasFileAllocated ? 8 : 0);
    const std::size_t needed = flagsAt + (hasFlags ? 8 : 0);
    // This one check covers all the reads below, so none of them tests its own bounds.
    if (needed > room) {
        return std::nullopt;
    }

    Entry entry;
    entry.name = reinterpret_cast<const char*>(base + nameStart);
    if (hasType) {
        entry.type = readAt<std::uint32_t>(base + typeAt);
    }
    if (hasModified) {
        entry.modified = dateFromTimespec(readAt<std::int64_t>(base + modifiedAt),
                                          readAt<std::int64_t>(base + modifiedAt + 8));
    }
    if (hasFileID) {
        entry.fileID = readAt<std::uint64_t>(base + fileIDAt);
    }
    if (hasMountStatus) {
        entry.isMountPoint = (base[mountStatusAt] & DIR_MNTSTATUS_MNTPOINT) != 0;
    }
    if (hasFolderAllocated) {
        entry.allocated = readAt<std::int64_t>(base + folderAllocatedAt);
    }
    if (hasLinkCount) {
        entry.linkCount = readAt<std::uint32_t>(base + linkCountAt);
    }
    // Shares `allocated` with the folder size above; if a record carried both, the file's figure
    // would stand.
    if (hasFileAllocated) {
        entry.allocated = readAt<std::int64_t>(base + fileAllocatedAt);
    }
    if (hasFlags) {
        entry.extendedFlags = readAt<std::uint64_t>(base + flagsAt);
    }
    return entry;
}

} // namespace Wrenbase::BulkListing
