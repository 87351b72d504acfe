/*
 * Hashes a disk by folding its name, native path text and both sizes, in that order, into one
 * seed.
 */
#include "WrenbaseDirect/VMDisk.h"

#include "Wrenbase/HashCombine.h"

std::size_t std::hash<WrenbaseDirect::VMDisk>::operator()(const WrenbaseDirect::VMDisk& disk) const noexcept {
    using Wrenbase::hashValue;
    std::size_t seed = 0;
    hashValue(seed, disk.name);
    hashValue(seed, disk.url.native());
    hashValue(seed, disk.logicalBytes);
    hashValue(seed, disk.allocatedBytes);
    return seed;
}
