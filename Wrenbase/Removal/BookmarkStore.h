#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Wrenbase {

// Bookmarks of folders the user chose, kept as one list of bookmark data under `key` in the user defaults, in
// the order they were added. A bookmark that no longer resolves is kept until its folder is removed.
// Each operation reads, changes and writes the list without a lock: callers run them one at a time.
struct BookmarkStore {
    std::string key;
    std::optional<std::string> suiteName; // absent, or a suite that cannot be opened: the standard defaults

    // Stores a bookmark of the folder at the end, replacing any stored one that resolves to the same folder.
    // Throws Platform::BookmarkError when the bookmark cannot be made; nothing is stored then.
    void add(const std::filesystem::path& url) const;
    // The folders whose bookmarks resolve and exist, in stored order; stale bookmarks are refreshed.
    std::vector<std::filesystem::path> resolve() const;
    // Drops every bookmark of the folder, also those that no longer resolve but recorded its path.
    void remove(const std::filesystem::path& url) const;
};

} // namespace Wrenbase
