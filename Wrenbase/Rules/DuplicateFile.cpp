/*
 * Hashes one copy over all five fields its defaulted equality compares, so records of one path
 * that differ only in reclaimable size feed different values.
 */
#include "Wrenbase/Rules/DuplicateFile.h"

#include "Wrenbase/HashCombine.h"

namespace {

// Keeps a missing date as nullopt instead of tick 0.
std::optional<std::int64_t> ticks(const std::optional<Wrenbase::Date>& date) {
    return date ? std::optional<std::int64_t>(date->time_since_epoch().count()) : std::nullopt;
}

} // namespace

std::size_t
std::hash<Wrenbase::DuplicateFile>::operator()(const Wrenbase::DuplicateFile& file) const noexcept {
    using Wrenbase::hashValue;
    std::size_t seed = 0;
    hashValue(seed, file.url.native());
    hashValue(seed, ticks(file.created));
    hashValue(seed, ticks(file.modified));
    hashValue(seed, file.reclaimable);
    hashValue(seed, file.stamp);
    return seed;
}
