#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Rules/LargestFiles.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

namespace Wrenbase {

// The biggest files below the large-file roots that have not been used for `minIdleDays`, as candidates of
// the Large files section: at most 200, largest first, none preselected.
struct LargeFilesFinder {
    static constexpr std::size_t maximumCount = 200;

    std::int64_t minBytes = 0;
    int minIdleDays = 0;
    std::function<Date()> now; // called once per search

    // Roots inside a folder of `scannedRoots` are not walked again: their files come from the keys of
    // `knownLargeFiles` (the category pass's large files). Throws only Cancelled.
    std::vector<CleanupCandidate> find(const std::vector<std::filesystem::path>& roots,
                                       const std::vector<std::filesystem::path>& scannedRoots,
                                       const std::map<std::filesystem::path, std::int64_t>& knownLargeFiles,
                                       std::stop_token token = {}) const;

    // The candidate for one file used at or before `cutoff`, reading its values itself.
    std::optional<CleanupCandidate> candidate(const std::filesystem::path& url, Date cutoff) const;
    std::optional<CleanupCandidate> candidateFromValues(const std::filesystem::path& url,
                                                        std::int64_t allocated,
                                                        const LargestFiles::Values& values,
                                                        Date cutoff) const;
};

} // namespace Wrenbase
