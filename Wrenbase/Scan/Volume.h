#pragma once

#include "Platform/VolumeCapacity.h"
#include "Wrenbase/Scan/VolumeUsage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

namespace Wrenbase {

// Capacity of the volume that holds a URL.
namespace Volume {

// A needed capacity value was missing for the volume of `url`. It carries no user-facing message; callers
// decide what to show.
struct UsageError : std::runtime_error {
    std::filesystem::path url;

    explicit UsageError(std::filesystem::path url);

    bool operator==(const UsageError& other) const { return url == other.url; }
};

// How the three capacity values are read; the live reader is Platform::readVolumeCapacity.
using CapacityReader = std::function<Platform::VolumeCapacity(const std::filesystem::path&)>;

// Total, available and reserved bytes of the volume of `url`; the available capacity falls back to the
// capacity for important usage; the reserve is at most what total and available leave. Throws what the reader
// throws when the volume cannot be asked at all (std::system_error for the live reader), UsageError when the
// total or both available figures are missing. Blocks on the file system.
VolumeUsage usage(const std::filesystem::path& url);
VolumeUsage usage(const std::filesystem::path& url, const CapacityReader& reader);

// The available capacity alone (no fallback), or absent when it cannot be read (the reader's
// std::system_error included).
std::optional<std::int64_t> availableCapacity(const std::filesystem::path& url);
std::optional<std::int64_t> availableCapacity(const std::filesystem::path& url, const CapacityReader& reader);

} // namespace Volume

} // namespace Wrenbase
