#pragma once

#include "Platform/AttributeList.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Wrenbase::PrivateSize {

// Clone facts of one file.
struct Clone {
    std::int64_t privateBytes = 0; // bytes that no clone shares
    std::uint64_t id = 0;          // files with the same identifier are clones of one another
    std::uint32_t refCount = 0;
    bool sharesAll = false; // shares every block with another file

    bool operator==(const Clone&) const = default;
};

// The private size of the object at `path` itself (a final symbolic link is not followed). Absent without a
// path, when the call fails or when the file system does not report it.
std::optional<std::int64_t> read(const char* path);

// One attribute-list call on `path` (not following a final symbolic link, invalid attributes packed, the fork
// group read as the extended common group) with the reply written into `buffer`, whose size is the capacity.
// Returns 0, or -1 as the call reports it; -1 without calling, and `buffer` untouched, when there is no path.
int getAttributes(const char* path, Platform::attrlist attributes, std::vector<unsigned char>& buffer);

} // namespace Wrenbase::PrivateSize
