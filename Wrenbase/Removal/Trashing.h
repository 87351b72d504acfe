#pragma once

#include <filesystem>
#include <optional>

namespace Wrenbase {

// Moves items to the Trash.
class Trashing {
  public:
    virtual ~Trashing() = default;

    // Moves the item to the Trash and returns where it is there, or absent when that is not known. Throws the
    // system's error when the move fails.
    virtual std::optional<std::filesystem::path> trash(const std::filesystem::path& url) const = 0;
};

} // namespace Wrenbase
