/*
 * Folds each field of the record into one running seed, so the hash depends on measured values
 * such as size and last use, not only on the program's identity.
 */
#include "WrenbaseDirect/InstalledApp.h"

#include "WrenbaseDirect/DateHash.h"

std::size_t
std::hash<WrenbaseDirect::InstalledApp>::operator()(const WrenbaseDirect::InstalledApp& app) const noexcept {
    using Wrenbase::hashValue;
    std::size_t seed = 0;
    hashValue(seed, app.bundleID);
    hashValue(seed, app.name);
    hashValue(seed, app.url.native());
    hashValue(seed, app.bytes);
    WrenbaseDirect::hashDate(seed, app.lastUsed);
    hashValue(seed, app.isApple);
    hashValue(seed, app.removedForGood);
    hashValue(seed, app.icon);
    return seed;
}
