/*
 * Combines the fields that equality compares into one hash, so equal runtimes fall into the same
 * bucket of an unordered container.
 */
#include "WrenbaseDirect/SimulatorRuntime.h"

#include "WrenbaseDirect/DateHash.h"

std::size_t std::hash<WrenbaseDirect::SimulatorRuntime>::operator()(
    const WrenbaseDirect::SimulatorRuntime& runtime) const noexcept {
    using Wrenbase::hashValue;
    std::size_t seed = 0;
    hashValue(seed, runtime.identifier);
    hashValue(seed, runtime.name);
    hashValue(seed, runtime.bytes);
    WrenbaseDirect::hashDate(seed, runtime.lastUsed);
    hashValue(seed, runtime.deletable);
    return seed;
}
