#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace Platform {

// The capacity resource values of the volume that holds a path. Each is absent when the file system does not
// report it.
struct VolumeCapacity {
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> available;
    // Linux keeps no separate figure for what could be freed for important work; always absent here.
    std::optional<std::int64_t> availableForImportantUsage;
    // Linux: free space the file system holds back for the administrator (ext4 reserves 5 % by default):
    // neither used nor available to the user.
    std::optional<std::int64_t> reserved = std::nullopt;

    bool operator==(const VolumeCapacity&) const = default;
};

// Reads all the values in one request (statvfs, following symbolic links). Throws std::system_error with
// the system's errno when the volume cannot be asked at all (the path does not exist, for instance).
VolumeCapacity readVolumeCapacity(const std::filesystem::path& path);

} // namespace Platform
