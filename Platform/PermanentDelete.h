#pragma once

#include "Platform/AnchoredFolder.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace Platform {

// An item could not be deleted. what() is the text shown to the user; code() the errno of the failing step.
class DeleteError : public std::runtime_error {
  public:
    DeleteError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

// Deletes the item for good: a file, a symbolic link itself (never what it points to) or a folder with
// everything in it. Never leaves the item's file system: a folder that is a mount point or holds one anywhere
// inside is refused before anything is removed. Stops at the first failure and throws DeleteError; what was
// removed before it stays removed. Returns the allocated bytes of the files removed (a file that keeps
// another link counts nothing; folders themselves are not counted).
std::int64_t deletePermanently(const std::filesystem::path& item);

// The same for the entry `name` of an open folder, so that nothing swapped in above the folder can redirect
// the deletion; `item` names it in messages. With `expected`, an entry that is no longer that file or folder
// is refused (ESTALE) before anything is removed.
std::int64_t deletePermanentlyAt(int folderFd, const std::string& name, const std::filesystem::path& item,
                                 std::optional<FileIdentity> expected = std::nullopt);

} // namespace Platform
