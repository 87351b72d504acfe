/*
 * Gathers big files that have long been idle from several roots into one ranked list. A root
 * already covered by an earlier scan is served from the recorded paths, whose values are read
 * again; other roots are walked and use the values the walk delivers. Both ways meet in
 * candidateFromValues, which applies the idle and size rules, and in a shared filter for
 * duplicates. Sorting and cutting come last, once all roots have contributed.
 */
#include "Wrenbase/Rules/LargeFilesFinder.h"

#include "Platform/URLPaths.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Scan/FileScanner.h"
#include "Wrenbase/Scan/PathUtils.h"
#include "Wrenbase/Scan/PrivateSize.h"

#include <algorithm>
#include <unordered_set>

namespace Wrenbase {

std::vector<CleanupCandidate> LargeFilesFinder::find(
    const std::vector<std::filesystem::path>& roots, const std::vector<std::filesystem::path>& scannedRoots,
    const std::map<std::filesystem::path, std::int64_t>& knownLargeFiles, std::stop_token token) const {
    // Taken once, so that every file is measured against the same moment however long the search
    // runs. With 30 idle days the cutoff lies 2,592,000 seconds back.
    const Date cutoff = now() - std::chrono::duration_cast<Date::duration>(
                                    Seconds(static_cast<double>(minIdleDays) * 86400.0));
    std::unordered_set<std::string> seen;
    std::vector<CleanupCandidate> result;
    // Roots may overlap, so a file can turn up more than once. The standardized path is the key,
    // and the first candidate for it wins.
    auto add = [&seen, &result](CleanupCandidate candidate) {
        std::string key = Platform::standardizedPath(candidate.url).native();
        if (seen.insert(std::move(key)).second) {
            result.push_back(std::move(candidate));
        }
    };

    // Prepared once here because each root is compared with all of these folders.
    std::vector<std::vector<std::string>> scanned;
    scanned.reserve(scannedRoots.size());
    for (const auto& folder : scannedRoots) {
        scanned.push_back(PathUtils::canonicalComponents(folder));
    }

    for (const auto& root : roots) {
        checkCancellation(token);
        std::vector<std::string> rootComponents = PathUtils::canonicalComponents(root);
        bool contained = std::any_of(scanned.begin(), scanned.end(), [&](const auto& folder) {
            return PathUtils::isInside(rootComponents, folder, true);
        });
        if (contained) {
            // The category pass walked this root already: filter what it recorded instead of walking again.
            std::filesystem::path resolved(FileScanner::realPath(root));
            std::vector<std::string> resolvedComponents = PathUtils::canonicalComponents(resolved);
            for (const auto& [file, size] : knownLargeFiles) {
                std::vector<std::string> fileComponents = PathUtils::canonicalComponents(file);
                const std::filesystem::path* matching = nullptr;
                if (PathUtils::isInside(fileComponents, resolvedComponents, true)) {
                    matching = &resolved;
                } else if (PathUtils::isInside(fileComponents, rootComponents, true)) {
                    matching = &root;
                }
                if (matching == nullptr || !LargestFiles::isVisible(file, *matching)) {
                    continue;
                }
                // The record may be out of date, so the file is read again; one that has vanished,
                // shrunk below the minimum or been used since drops out.
                if (auto made = candidate(file, cutoff)) {
                    add(std::move(*made));
                }
            }
        } else {
            LargestFiles::enumerate(
                root, minBytes, true,
                [&](const std::filesystem::path& url, std::int64_t allocated,
                    const LargestFiles::Values& values) {
                    if (auto made = candidateFromValues(url, allocated, values, cutoff)) {
                        add(std::move(*made));
                    }
                },
                token);
        }
    }
    // Sorting before the cut makes the largest files survive it; equal sizes keep the order in
    // which they were found.
    std::stable_sort(result.begin(), result.end(),
                     [](const CleanupCandidate& a, const CleanupCandidate& b) { return a.bytes > b.bytes; });
    if (result.size() > maximumCount) {
        result.resize(maximumCount);
    }
    return result;
}

std::optional<CleanupCandidate> LargeFilesFinder::candidate(const std::filesystem::path& url,
                                                            Date cutoff) const {
    std::optional<LargestFiles::Values> values = LargestFiles::readValues(url);
    // The values describe the path itself and not a link's target, so symbolic links are turned
    // away here.
    if (!values || !values->isRegularFile.value_or(false) || values->isSymbolicLink.value_or(false)) {
        return std::nullopt;
    }
    std::int64_t allocated = values->totalFileAllocatedSize.value_or(0);
    // The private size never raises the allocated one, so a file too small here can be dropped
    // before that is read.
    if (allocated < minBytes) {
        return std::nullopt;
    }
    return candidateFromValues(url, allocated, *values, cutoff);
}

std::optional<CleanupCandidate> LargeFilesFinder::candidateFromValues(const std::filesystem::path& url,
                                                                      std::int64_t allocated,
                                                                      const LargestFiles::Values& values,
                                                                      Date cutoff) const {
    // The later of the two dates counts: a file read 100 days ago but changed 10 days ago was last
    // used 10 days ago and fails a 30-day limit. With neither date known the file is not offered.
    std::optional<Date> lastUsed;
    for (const auto& date : {values.contentAccessDate, values.contentModificationDate}) {
        if (date && (!lastUsed || *date > *lastUsed)) {
            lastUsed = date;
        }
    }
    if (!lastUsed || *lastUsed > cutoff) {
        return std::nullopt;
    }
    // What removing it would free: nothing for one of several hard links, the private part for a clone.
    std::int64_t size = 0;
    // An unknown link count is treated as a single link. With two or more the size stays 0, which
    // any positive minimum rejects below.
    if (!(values.linkCount && *values.linkCount >= 2)) {
        std::optional<std::int64_t> privateSize = PrivateSize::read(url.c_str());
        // A clone with 500 MB allocated and 20 MB private counts as 20 MB. If the private size
        // cannot be read, the allocated size stands.
        size = privateSize && *privateSize < allocated ? *privateSize : allocated;
    }
    // Tested again because the size that would be freed can be smaller than the allocated size
    // that passed before.
    if (size < minBytes) {
        return std::nullopt;
    }
    return CleanupCandidate(url, size, CleanupKind::largeFiles, RebuildCost::irreversible, lastUsed,
                            std::nullopt, false, std::nullopt, {});
}

} // namespace Wrenbase
