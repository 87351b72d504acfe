#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// How emptying or measuring the freedesktop.org Trash ended.
struct TrashOutcome {
    std::int64_t bytes = 0;             // allocated bytes deleted or measured; 0 on failure
    std::vector<std::string> leftAlone; // emptying: why a Trash folder was not emptied, one text each
    std::optional<std::string> failure; // the first failure's text
    bool partial = false; // measuring: a folder could not be read, and what it holds is not counted
    std::vector<std::filesystem::path> actedOn; // emptying: the "files" folders it opened and emptied

    bool operator==(const TrashOutcome&) const = default;
};

} // namespace Platform
