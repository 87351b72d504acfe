#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// How emptying or measuring the freedesktop.org Trash ended.
struct TrashOutcome {
    std::int64_t bytes = 0; // allocated bytes deleted, or that emptying would delete; 0 on failure
    // What emptying leaves in the Trash, one text each naming it and saying why: a Trash folder left alone,
    // an item kept whole (something in it cannot be read or deleted).
    std::vector<std::string> leftAlone;
    std::optional<std::string> failure;         // emptying deleted nothing and kept something: the first text
    std::vector<std::filesystem::path> actedOn; // emptying: the "files" folders it opened and emptied

    bool operator==(const TrashOutcome&) const = default;
};

} // namespace Platform
