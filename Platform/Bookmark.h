#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {

// Bookmarks of files and folders. Without a sandbox there is no access to carry over, so a bookmark records
// the item's absolute path and its file identifier (device and inode) in a small format of ours: it resolves
// to its path while something is there, and is stale when what is there now is another item.

using BookmarkData = std::vector<std::uint8_t>;

class BookmarkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ResolvedBookmark {
    std::filesystem::path url;
    bool stale = false; // the item at the path is not the one bookmarked: make a fresh bookmark of it
    bool operator==(const ResolvedBookmark&) const = default;
};

// The bookmark of the item at `url` (made absolute and standardised, symbolic links followed for the
// identifier). Throws BookmarkError when nothing can be examined there.
BookmarkData bookmarkData(const std::filesystem::path& url);

// Absent when the data is not a bookmark or nothing exists at its path any more.
std::optional<ResolvedBookmark> resolveBookmarkData(const BookmarkData& data);

// The path recorded in the bookmark, read without touching the disk; absent when the data is not a bookmark.
std::optional<std::filesystem::path> bookmarkPath(const BookmarkData& data);

// Security scopes do not exist here: nothing to start, so starting reports false and stopping does nothing.
bool startAccessingSecurityScopedResource(const std::filesystem::path& url);
void stopAccessingSecurityScopedResource(const std::filesystem::path& url);

} // namespace Platform
