/*
 * Turns the raw capacity figures of a volume into checked ones. usage throws when a needed figure
 * is missing, availableCapacity returns an absent value instead, and the forms without a reader
 * pass in the live one.
 */
#include "Wrenbase/Scan/Volume.h"

#include <algorithm>
#include <system_error>

namespace Wrenbase::Volume {

// The base class is initialised first, so the message is built before the path is moved into the
// member.
UsageError::UsageError(std::filesystem::path url)
    : std::runtime_error("volume capacity unavailable: " + url.native()), url(std::move(url)) {}

VolumeUsage usage(const std::filesystem::path& url) {
    return usage(url, &Platform::readVolumeCapacity);
}

VolumeUsage usage(const std::filesystem::path& url, const CapacityReader& reader) {
    Platform::VolumeCapacity capacity = reader(url);
    if (!capacity.total) {
        throw UsageError(url);
    }
    // A reported zero is a present value and does not trigger the fallback.
    std::optional<std::int64_t> available =
        capacity.available ? capacity.available : capacity.availableForImportantUsage;
    if (!available) {
        throw UsageError(url);
    }
    // The reserve is what the two figures leave room for, never more.
    const std::int64_t reserved = std::clamp<std::int64_t>(
        capacity.reserved.value_or(0), 0, std::max<std::int64_t>(*capacity.total - *available, 0));
    // With total 100, available 70 and a reported reserve of 40, the reserve becomes 30.
    return VolumeUsage{*capacity.total, *available, reserved};
}

std::optional<std::int64_t> availableCapacity(const std::filesystem::path& url) {
    return availableCapacity(url, &Platform::readVolumeCapacity);
}

std::optional<std::int64_t> availableCapacity(const std::filesystem::path& url,
                                              const CapacityReader& reader) {
    // Only std::system_error becomes an absent value; other exceptions of the reader pass through.
    try {
        return reader(url).available;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

} // namespace Wrenbase::Volume
