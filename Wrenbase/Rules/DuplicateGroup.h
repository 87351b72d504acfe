#pragma once

#include "Wrenbase/Rules/DuplicateFile.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Wrenbase {

// Two or more files with the same size and the same SHA-256 digest of their whole contents. files[0] is the
// copy suggested for keeping.
struct DuplicateGroup {
    std::string id; // the common digest, 64 lower-case hexadecimal digits
    std::int64_t size = 0;
    std::vector<DuplicateFile> files;

    // What removing every copy but files[0] would free; 0 for a group of fewer than two files.
    std::int64_t reclaimableBytes() const;

    using StampReader = std::function<std::optional<FileStamp>(const std::filesystem::path&)>;

    // Candidates for the selected copies, keeping `kept`. Empty unless `kept` is a copy of this group that is
    // still present and unchanged since the search (its stamp read again by `readStamp`); `kept` itself is
    // never a candidate.
    std::vector<CleanupCandidate> removalCandidates(const std::filesystem::path& kept,
                                                    const std::set<std::filesystem::path>& selected,
                                                    const StampReader& readStamp = FileStamp::read) const;

    bool operator==(const DuplicateGroup&) const = default;
};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::DuplicateGroup> {
    std::size_t operator()(const Wrenbase::DuplicateGroup& group) const noexcept;
};
