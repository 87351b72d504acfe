#include "Wrenbase/Scan/BulkListing.h"

#include "Platform/AttributeList.h"

#include <cstring>

namespace Wrenbase::BulkListing {

namespace {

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
    const std::int64_t nameStart = 20 + static_cast<std::int64_t>(reference.attr_dataoffset);
    if (reference.attr_length == 0 || nameStart < 0 ||
        static_cast<std::uint64_t>(nameStart) + reference.attr_length > room ||
        base[nameStart + reference.attr_length - 1] != 0) {
        return std::nullopt;
    }

    std::size_t needed = kHead;
    needed += (common & ATTR_CMN_OBJTYPE) ? 4 : 0;
    needed += (common & ATTR_CMN_MODTIME) ? 16 : 0;
    needed += (common & ATTR_CMN_FILEID) ? 8 : 0;
    needed += (directory & ATTR_DIR_MOUNTSTATUS) ? 4 : 0;
    needed += (directory & ATTR_DIR_ALLOCSIZE) ? 8 : 0;
    needed += (file & ATTR_FILE_LINKCOUNT) ? 4 : 0;
    needed += (file & ATTR_FILE_ALLOCSIZE) ? 8 : 0;
    needed += (fork & ATTR_CMNEXT_EXT_FLAGS) ? 8 : 0;
    if (needed > room) {
        return std::nullopt;
    }

    Entry entry;
    entry.name = reinterpret_cast<const char*>(base + nameStart);
    std::size_t cursor = kHead;
    if (common & ATTR_CMN_OBJTYPE) {
        entry.type = readAt<std::uint32_t>(base + cursor);
        cursor += 4;
    }
    if (common & ATTR_CMN_MODTIME) {
        auto seconds = readAt<std::int64_t>(base + cursor);
        auto nanoseconds = readAt<std::int64_t>(base + cursor + 8);
        entry.modified = dateFromTimespec(seconds, nanoseconds);
        cursor += 16;
    }
    if (common & ATTR_CMN_FILEID) {
        entry.fileID = readAt<std::uint64_t>(base + cursor);
        cursor += 8;
    }
    if (directory & ATTR_DIR_MOUNTSTATUS) {
        entry.isMountPoint = (base[cursor] & DIR_MNTSTATUS_MNTPOINT) != 0;
        cursor += 4;
    }
    if (directory & ATTR_DIR_ALLOCSIZE) {
        entry.allocated = readAt<std::int64_t>(base + cursor);
        cursor += 8;
    }
    if (file & ATTR_FILE_LINKCOUNT) {
        entry.linkCount = readAt<std::uint32_t>(base + cursor);
        cursor += 4;
    }
    if (file & ATTR_FILE_ALLOCSIZE) {
        entry.allocated = readAt<std::int64_t>(base + cursor);
        cursor += 8;
    }
    if (fork & ATTR_CMNEXT_EXT_FLAGS) {
        entry.extendedFlags = readAt<std::uint64_t>(base + cursor);
    }
    return entry;
}

} // namespace Wrenbase::BulkListing
