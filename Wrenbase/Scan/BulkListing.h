#pragma once

#include "Wrenbase/Date.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace Wrenbase::BulkListing {

// One decoded record of a bulk directory listing. `name` points into the caller's listing buffer: turn it
// into text before the buffer is refilled or freed.
struct Entry {
    const char* name = nullptr;
    std::uint32_t type = 0; // object type: 1 regular file, 2 directory, 5 symbolic link, ...
    std::optional<Date> modified;
    std::uint64_t fileID = 0;
    bool isMountPoint = false;
    std::uint32_t linkCount = 1;
    std::int64_t allocated = 0; // of a file's data, or of a folder's own entries when asked for
    std::uint64_t extendedFlags = 0;
};

// Decodes the record whose attribute data begins at `offset` of `buffer` (just after its 4-byte length).
// Absent when the record carries no name, or when its fields or name would lie outside `buffer`.
std::optional<Entry> decode(std::size_t offset, std::span<const unsigned char> buffer);

} // namespace Wrenbase::BulkListing
