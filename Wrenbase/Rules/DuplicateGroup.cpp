/*
 * Totals what a group of identical files would free and turns a selection of its copies into
 * removal candidates. The copy to keep is looked up first and its stamp read again; if the copy,
 * its stamp or the match between old and new stamp is missing, the result is empty. The hash draws
 * on the same fields that equality compares.
 */
#include "Wrenbase/Rules/DuplicateGroup.h"

#include "Wrenbase/HashCombine.h"

namespace Wrenbase {

std::int64_t DuplicateGroup::reclaimableBytes() const {
    if (files.size() < 2) {
        return 0;
    }
    std::int64_t total = 0;
    // Starts at 1 because files[0] stays: copies with 5, 5 and 3 reclaimable bytes give 8.
    for (std::size_t i = 1; i < files.size(); ++i) {
        total += files[i].reclaimable;
    }
    return total;
}

std::vector<CleanupCandidate>
DuplicateGroup::removalCandidates(const std::filesystem::path& kept,
                                  const std::set<std::filesystem::path>& selected,
                                  const StampReader& readStamp) const {
    const DuplicateFile* keeper = nullptr;
    for (const auto& file : files) {
        if (file.url == kept) {
            keeper = &file;
            break;
        }
    }
    // Nothing goes unless the copy that stays is there and is still the one the search verified.
    if (keeper == nullptr || !keeper->stamp) {
        return {};
    }
    std::optional<FileStamp> current = readStamp(keeper->url);
    if (!current || *current != *keeper->stamp) {
        return {};
    }
    std::vector<CleanupCandidate> candidates;
    for (const auto& file : files) {
        // The loop runs over the group's own files, so a selected path from elsewhere has no
        // effect.
        if (file.url == kept || !selected.contains(file.url)) {
            continue;
        }
        CleanupCandidate candidate(file.url, file.reclaimable, CleanupKind::duplicates,
                                   RebuildCost::irreversible, file.modified, std::nullopt, false,
                                   std::nullopt, {});
        // This is the stamp from the search; only the keeper's is read again here.
        candidate.stamp = file.stamp;
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

} // namespace Wrenbase

std::size_t
std::hash<Wrenbase::DuplicateGroup>::operator()(const Wrenbase::DuplicateGroup& group) const noexcept {
    using Wrenbase::hashValue;
    std::size_t seed = 0;
    hashValue(seed, group.id);
    hashValue(seed, group.size);
    hashValue(seed, group.files.size());
    for (const auto& file : group.files) {
        hashValue(seed, file);
    }
    return seed;
}
