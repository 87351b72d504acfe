#pragma once

#include "Platform/AnchoredFolder.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace Platform {

// An item could not be deleted. what() is the text shown to the user; code() the errno of the failing step;
// reason() the text after the item's name, saying what failed; untouched() whether the item was left whole,
// refused before anything of it was removed.
class DeleteError : public std::runtime_error {
  public:
    DeleteError(const std::string& message, int code, std::string reason = {}, bool untouched = false)
        : std::runtime_error(message), code_(code), reason_(std::move(reason)), untouched_(untouched) {}
    int code() const { return code_; }
    const std::string& reason() const { return reason_; }
    bool untouched() const { return untouched_; }

  private:
    int code_;
    std::string reason_;
    bool untouched_;
};

// Files of several links met so far, by device and inode, with how many of their links were met.
using LinkCounts = std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t>;

// What deleting an item would do, found without removing anything.
struct DeletionPreview {
    std::int64_t bytes = 0;             // the allocated bytes deleting it would free
    std::optional<DeleteError> refused; // why deleting it would be refused, leaving it whole
};

// Deletes the item for good: a file, a symbolic link itself (never what it points to) or a folder with
// everything in it. Never leaves the item's file system. A folder that is a mount point or holds one anywhere
// inside, or that holds a folder this process cannot read or an entry it cannot remove (a folder it may not
// change, the sticky bit, an immutable or append-only file), is refused before anything is removed
// (DeleteError::untouched). Stops at the first failure and throws DeleteError; what was removed before it
// stays removed. Returns the allocated bytes of the files removed (a file that keeps
// another link counts nothing; folders themselves are not counted).
std::int64_t deletePermanently(const std::filesystem::path& item);

// The same for the entry `name` of an open folder, so that nothing swapped in above the folder can redirect
// the deletion; `item` names it in messages. With `expected`, an entry that is no longer that file or folder
// is refused (ESTALE) before anything is removed.
std::int64_t deletePermanentlyAt(int folderFd, const std::string& name, const std::filesystem::path& item,
                                 std::optional<FileIdentity> expected = std::nullopt);

// What deletePermanentlyAt would free, or why it would refuse the entry, by the same checks, removing
// nothing. A file of several links counts once `links` (shared by the items of one emptying) has met all of
// them, as deleting frees its blocks only with its last link; without `links` it counts nothing.
DeletionPreview previewDeletionAt(int folderFd, const std::string& name, const std::filesystem::path& item,
                                  LinkCounts* links = nullptr);

} // namespace Platform
