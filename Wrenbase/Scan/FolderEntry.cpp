/*
 * Combines all seven fields of an entry into one hash, feeding them to a running seed in a fixed
 * order.
 */
#include "Wrenbase/Scan/FolderEntry.h"

#include "Wrenbase/HashCombine.h"

std::size_t std::hash<Wrenbase::FolderEntry>::operator()(const Wrenbase::FolderEntry& entry) const noexcept {
    using Wrenbase::hashValue;
    std::size_t seed = 0;
    hashValue(seed, entry.url.native());
    hashValue(seed, entry.name);
    hashValue(seed, entry.kind);
    hashValue(seed, entry.isFolder);
    hashValue(seed, entry.bytes);
    hashValue(seed, entry.isReadable);
    // An absent date is handed on as an empty optional, not as tick zero, which is a real date.
    std::optional<std::int64_t> ticks;
    if (entry.modified) {
        ticks = entry.modified->time_since_epoch().count();
    }
    hashValue(seed, ticks);
    return seed;
}
