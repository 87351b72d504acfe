#pragma once

#include <algorithm>
#include <cstdint>

namespace Wrenbase {

struct VolumeUsage {
    std::int64_t totalBytes = 0;
    std::int64_t availableBytes = 0;

    std::int64_t usedBytes() const { return std::max<std::int64_t>(totalBytes - availableBytes, 0); }

    bool operator==(const VolumeUsage&) const = default;
};

} // namespace Wrenbase
