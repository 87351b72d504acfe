#include "Platform/VolumeCapacity.h"

#include <cerrno>
#include <limits>
#include <sys/statvfs.h>
#include <system_error>

namespace Platform {

namespace {

// blocks × block size as a byte count, saturating instead of wrapping on absurd figures.
std::int64_t bytesOf(std::uint64_t blocks, std::uint64_t blockSize) {
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (blockSize != 0 && blocks > limit / blockSize) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(blocks * blockSize);
}

} // namespace

VolumeCapacity readVolumeCapacity(const std::filesystem::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "statvfs " + path.native());
    }
    // Older file systems leave the fragment size 0; the block size is then the unit.
    std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    VolumeCapacity capacity;
    capacity.total = bytesOf(info.f_blocks, unit);
    capacity.available = bytesOf(info.f_bavail, unit);
    capacity.reserved = bytesOf(info.f_bfree > info.f_bavail ? info.f_bfree - info.f_bavail : 0, unit);
    return capacity;
}

} // namespace Platform
