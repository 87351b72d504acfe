#pragma once

#include <algorithm>
#include <cstdint>

namespace Wrenbase {

struct VolumeUsage {
    std::int64_t totalBytes = 0;
    std::int64_t availableBytes = 0;
    // Linux: free space the file system holds back for the administrator; neither used nor available.
    std::int64_t reservedBytes = 0;

    // As df counts it: what is neither available nor held back.
    std::int64_t usedBytes() const {
        return std::max<std::int64_t>(totalBytes - availableBytes - reservedBytes, 0);
    }

    // What files can fill: used and available together. A drawing of the disk divides this whole, so that its
    // free part is what is available (the reserve is neither used nor free).
    std::int64_t usableBytes() const { return std::max<std::int64_t>(totalBytes - reservedBytes, 0); }

    bool operator==(const VolumeUsage&) const = default;
};

} // namespace Wrenbase
