/*
 * Folds a file's path text, size and access date into one hash; a missing date goes in as nullopt,
 * not as tick 0.
 */
#include "Wrenbase/Rules/CloudFile.h"

std::size_t std::hash<Wrenbase::CloudFile>::operator()(const Wrenbase::CloudFile& file) const noexcept {
    std::size_t seed = 0;
    Wrenbase::hashValue(seed, file.url.native());
    Wrenbase::hashValue(seed, file.bytes);
    Wrenbase::hashValue(seed, file.lastOpened
                                  ? std::optional<std::int64_t>(file.lastOpened->time_since_epoch().count())
                                  : std::nullopt);
    return seed;
}
