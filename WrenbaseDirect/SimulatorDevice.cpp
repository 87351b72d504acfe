/*
 * Folds the fields that equality compares into one seed, so equal devices hash alike; a field that
 * equality ignores must stay out of the hash.
 */
#include "WrenbaseDirect/SimulatorDevice.h"

#include "WrenbaseDirect/DateHash.h"

std::size_t std::hash<WrenbaseDirect::SimulatorDevice>::operator()(
    const WrenbaseDirect::SimulatorDevice& device) const noexcept {
    using Wrenbase::hashValue;
    std::size_t seed = 0;
    hashValue(seed, device.udid);
    hashValue(seed, device.name);
    hashValue(seed, device.runtime);
    hashValue(seed, device.isBooted);
    hashValue(seed, device.isAvailable);
    WrenbaseDirect::hashDate(seed, device.lastUsed);
    hashValue(seed, device.bytes);
    hashValue(seed, device.pairedWith);
    return seed;
}
