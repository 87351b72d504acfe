#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Rules/DuplicateGroup.h"
#include "Wrenbase/Scan/FileStamp.h"
#include "Wrenbase/Scan/PrivateSize.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Wrenbase {

// Searches folders for files whose whole contents are identical. Narrowing steps: a walk for files of at
// least `minBytes`, buckets of equal size, a SHA-256 of three 16 KiB samples (of the whole file when small),
// a SHA-256 of the whole contents, a recheck that nothing changed, then the groups with their keeper first.
// The files of a bucket are read side by side, so that the copies of one contents are hashed once.
struct DuplicateFinder {
    // One file found by the walk.
    struct Entry {
        std::filesystem::path url;
        std::int64_t size = 0; // logical size
        std::optional<Date> created;
        std::optional<Date> modified;
        std::optional<FileStamp> stamp; // identity when found
        bool isLinked = false;          // has other hard links

        bool operator==(const Entry&) const = default;
    };

    // (digest, entries) of the files that share that digest, two or more each.
    using DigestGroups = std::vector<std::pair<std::string, std::vector<Entry>>>;

    static constexpr std::int64_t sampleLength = 16384;
    static constexpr std::int64_t wholeFileThreshold = 49152;
    static constexpr std::size_t readSize = 1048576;
    static constexpr std::size_t bucketsInFlight = 4;

    std::vector<std::filesystem::path> roots;
    std::int64_t minBytes = 0;

    // Folders whose contents are never searched.
    static const std::unordered_set<std::string>& skippedFolderNames();

    // The groups that free something, largest reclaimable first. Never fails; after a stop request it returns
    // early with what was completed, which the caller must treat as incomplete.
    std::vector<DuplicateGroup> findGroups(std::stop_token token = {}) const;

    static std::vector<Entry> collectEntries(const std::vector<std::filesystem::path>& roots,
                                             std::int64_t minBytes, std::stop_token token = {});
    static std::vector<DuplicateGroup> groupsInBucket(const std::vector<Entry>& entries,
                                                      std::stop_token token = {});
    static std::optional<std::string> partialDigest(const std::filesystem::path& url, std::int64_t size);
    static DigestGroups groupByPartialDigest(const std::vector<Entry>& entries, std::int64_t size,
                                             std::stop_token token = {});
    // With `size` (the size the walk saw), no more than that is read, and a file of another size now, grown
    // or shrunk, gives absent: it is not the file that was found. Without it, the size the file has at first.
    static std::optional<std::string> fullDigest(const std::filesystem::path& url, std::stop_token token = {},
                                                 std::optional<std::int64_t> size = std::nullopt);
    static DigestGroups groupByFullDigest(const std::vector<Entry>& entries, std::stop_token token = {});
    static bool isUnchanged(const Entry& entry);
    static std::string hexString(const std::array<unsigned char, 32>& digest);

    // Keeper choice and what each copy frees.
    static bool keeperOrder(const Entry& a, const Entry& b);
    static int penalty(const std::filesystem::path& url);
    static DuplicateGroup makeGroup(const std::string& digest, std::int64_t size,
                                    const std::vector<Entry>& entries);
    static std::vector<std::int64_t>
    baseReclaimable(const std::vector<Entry>& entries,
                    const std::vector<std::optional<PrivateSize::Clone>>& clones, std::int64_t size);
    // Every copy's reclaimable bytes given the clone facts of each: the base values, with complete clones of
    // one another that nothing outside the group shares sharing the size between them.
    static std::vector<std::int64_t> reclaimable(const std::vector<Entry>& entries,
                                                 const std::vector<std::optional<PrivateSize::Clone>>& clones,
                                                 std::int64_t size);
    static std::optional<PrivateSize::Clone> cloneFacts(const std::filesystem::path& url);
};

} // namespace Wrenbase
