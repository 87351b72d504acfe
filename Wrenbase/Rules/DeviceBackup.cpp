/*
 * Hashes a backup over all seven fields its defaulted equality compares, so a change of size or
 * stamp alone also changes what goes into the seed.
 */
#include "Wrenbase/Rules/DeviceBackup.h"

#include "Wrenbase/HashCombine.h"

std::size_t
std::hash<Wrenbase::DeviceBackup>::operator()(const Wrenbase::DeviceBackup& backup) const noexcept {
    using Wrenbase::hashValue;
    std::size_t seed = 0;
    hashValue(seed, backup.url.native());
    hashValue(seed, backup.deviceName);
    hashValue(seed, backup.productType);
    // No date goes in as nullopt, not as tick 0.
    hashValue(seed, backup.lastBackup
                        ? std::optional<std::int64_t>(backup.lastBackup->time_since_epoch().count())
                        : std::nullopt);
    hashValue(seed, backup.isEncrypted);
    hashValue(seed, backup.bytes);
    hashValue(seed, backup.stamp);
    return seed;
}
