#pragma once

#include "Platform/AnchoredFolder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Wrenbase {

// Moves items to the Trash.
class Trashing {
  public:
    virtual ~Trashing() = default;

    // Moves the item to the Trash and returns where it is there, or absent when that is not known. Throws the
    // system's error when the move fails.
    virtual std::optional<std::filesystem::path> trash(const std::filesystem::path& url) const = 0;

    // Moves the entry `name` of the open folder `folderFd`, found at `url`, to the Trash relative to that
    // folder, so that nothing swapped in above it can redirect the move; an entry that is no longer
    // `expected` stays. The remover calls this one. Trashers that can only work by path (test doubles) keep
    // this default.
    virtual std::optional<std::filesystem::path> trashAt(int folderFd, const std::string& name,
                                                         const std::filesystem::path& url,
                                                         Platform::FileIdentity expected) const {
        (void)folderFd;
        (void)name;
        (void)expected;
        return trash(url);
    }
};

} // namespace Wrenbase
