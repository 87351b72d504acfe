/*
 * Orders and thins lists of cleanup candidates and renews their stamps. The sorts and the
 * restamping change the caller's list in place, while the duplicate removal leaves its input alone
 * and returns copies. Where a comparison needs a derived key, the keys are built once, a list of
 * indices is sorted against them, and the candidates are touched only afterwards. Paths that
 * differ only in Unicode normalisation tie in the path sort, yet stay separate items in the
 * duplicate removal.
 */
#include "Wrenbase/Rules/CandidateMerge.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utf8proc.h>

namespace Wrenbase::CandidateMerge {

namespace {

// Canonically equivalent texts compare equal once composed; a text that is not valid UTF-8 keeps its bytes.
std::string composed(std::string_view text) {
    // ASCII text is already composed, so it skips the conversion and its allocation.
    bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        return std::string(text);
    }
    utf8proc_uint8_t* result = nullptr;
    // The length is passed explicitly, so the view needs no terminating zero. On success the
    // buffer comes from malloc and belongs to the caller, hence std::free below.
    utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
        &result, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length < 0) {
        return std::string(text);
    }
    std::string out(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length));
    std::free(result);
    return out;
}

// The components of a file URL made from `path`: "/" first for an absolute path, empty components dropped.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    if (!path.empty() && path.front() == '/') {
        parts.emplace_back("/");
        start = 1;
    }
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        // Repeated and trailing slashes make `end` equal `start`: "/a//b/" gives "/", "a", "b".
        if (end > start) {
            parts.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

} // namespace

void sortBySizeThenPath(std::vector<CleanupCandidate>& candidates) {
    // Keys share the candidates' indices, so no candidate may move until the sort is done.
    std::vector<std::string> keys;
    keys.reserve(candidates.size());
    for (const auto& candidate : candidates) {
        keys.push_back(composed(candidate.url.native()));
    }
    std::vector<std::size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (candidates[a].bytes != candidates[b].bytes) {
            return candidates[a].bytes > candidates[b].bytes;
        }
        return keys[a] < keys[b];
    });
    std::vector<CleanupCandidate> sorted;
    sorted.reserve(candidates.size());
    for (std::size_t index : order) {
        sorted.push_back(std::move(candidates[index]));
    }
    candidates = std::move(sorted);
}

void sortBySize(std::vector<CleanupCandidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const CleanupCandidate& a, const CleanupCandidate& b) { return a.bytes > b.bytes; });
}

std::vector<CleanupCandidate> deduplicated(const std::vector<CleanupCandidate>& merged) {
    // First occurrence of each id wins, with all its fields. Ids are compared by their bytes, as the file
    // system names items: two names that differ only in normalisation are two items here.
    std::vector<std::size_t> kept;
    {
        // The views point into the ids of `merged`, which must stay unchanged while this set
        // lives.
        std::unordered_set<std::string_view> seen;
        seen.reserve(merged.size());
        for (std::size_t i = 0; i < merged.size(); ++i) {
            if (seen.insert(merged[i].id).second) {
                kept.push_back(i);
            }
        }
    }

    // From here on, `parts`, `order` and `dropped` are indexed by position in `kept`, not in
    // `merged`.
    std::vector<std::vector<std::string>> parts;
    parts.reserve(kept.size());
    for (std::size_t index : kept) {
        parts.push_back(components(merged[index].id));
    }
    std::vector<std::size_t> order(kept.size());
    std::iota(order.begin(), order.end(), 0);
    // Lexicographic by components: an ancestor comes right before everything inside it.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return parts[a] < parts[b]; });

    std::vector<bool> dropped(kept.size(), false);
    if (!order.empty()) {
        // One pass is enough because of the order. "/a", "/a/b", "/a-b" sort that way by
        // components: "/a/b" is dropped, then "/a-b" becomes the ancestor. Sorted as plain text,
        // "/a-b" would come before "/a/b" and hide its ancestor.
        std::size_t ancestor = order.front();
        for (std::size_t i = 1; i < order.size(); ++i) {
            const auto& outer = parts[ancestor];
            const auto& inner = parts[order[i]];
            // An id without components would be a prefix of every other, so it cannot be an
            // ancestor. The size test keeps std::equal within `inner` and lets "/a" and "/a/" both
            // stay, as neither is inside the other.
            bool inside = !outer.empty() && outer.size() < inner.size() &&
                          std::equal(outer.begin(), outer.end(), inner.begin());
            if (inside) {
                dropped[order[i]] = true;
            } else {
                ancestor = order[i];
            }
        }
    }

    std::vector<CleanupCandidate> result;
    result.reserve(kept.size());
    // Walking `kept` instead of `order` restores the order of `merged`.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!dropped[i]) {
            result.push_back(merged[kept[i]]);
        }
    }
    return result;
}

void restamp(std::vector<CleanupCandidate>& candidates) {
    for (auto& candidate : candidates) {
        candidate.stamp = FileStamp::read(candidate.url);
    }
}

} // namespace Wrenbase::CandidateMerge
