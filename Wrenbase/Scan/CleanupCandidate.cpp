/*
 * Builds cleanup candidates, demotes those found in a moved folder and hashes them. The hash draws
 * on all the fields that the defaulted equality compares, so a field added to the struct should be
 * added to the hash too.
 */
#include "Wrenbase/Scan/CleanupCandidate.h"

#include "Platform/URLPaths.h"

namespace Wrenbase {

// Members are initialised in the order of their declaration: `id` stands before `url` in the
// struct, so the path is resolved while the parameter still holds it. Swapping the two
// declarations would resolve a moved-from path.
CleanupCandidate::CleanupCandidate(std::filesystem::path url, std::int64_t bytes, CleanupKind kind,
                                   RebuildCost cost, std::optional<Date> lastUsed,
                                   std::optional<std::string> ownerBundleID, bool preselected,
                                   std::optional<std::string> title,
                                   std::vector<std::filesystem::path> companions)
    : id(Platform::resolvingSymlinksInPath(url).native()), url(std::move(url)), bytes(bytes), kind(kind),
      cost(cost), lastUsed(lastUsed), ownerBundleID(std::move(ownerBundleID)), preselected(preselected),
      title(std::move(title)), companions(std::move(companions)) {}

// A later call with another variable replaces the stored name; an empty one does not undo an
// earlier demotion.
void CleanupCandidate::setMovedBy(std::string variable) {
    if (variable.empty()) {
        return;
    }
    preselected = false;
    movedBy = std::move(variable);
}

} // namespace Wrenbase

namespace {

// Reduces a date to its tick count for hashing; an absent date stays absent instead of turning
// into tick 0.
std::optional<std::int64_t> ticks(const std::optional<Wrenbase::Date>& date) {
    return date ? std::optional<std::int64_t>(date->time_since_epoch().count()) : std::nullopt;
}

} // namespace

// Changing a field can change the hash, so a candidate must not be altered while it is a key in a
// hash container.
std::size_t
std::hash<Wrenbase::CleanupCandidate>::operator()(const Wrenbase::CleanupCandidate& c) const noexcept {
    using Wrenbase::hashValue;
    std::size_t seed = 0;
    hashValue(seed, c.id);
    hashValue(seed, c.url.native());
    hashValue(seed, c.bytes);
    hashValue(seed, c.kind);
    hashValue(seed, c.cost);
    hashValue(seed, ticks(c.lastUsed));
    hashValue(seed, c.ownerBundleID);
    hashValue(seed, c.preselected);
    hashValue(seed, c.title);
    // The count goes in ahead of the paths, marking where this list of varying length ends.
    hashValue(seed, c.companions.size());
    for (const auto& companion : c.companions) {
        hashValue(seed, companion.native());
    }
    hashValue(seed, c.stamp);
    hashValue(seed, ticks(c.newestChange));
    hashValue(seed, c.minimumIdle);
    hashValue(seed, c.refusal);
    hashValue(seed, c.ownerName);
    hashValue(seed, c.fileKind);
    hashValue(seed, c.movedBy);
    return seed;
}
