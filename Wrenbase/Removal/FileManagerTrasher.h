#pragma once

#include "Wrenbase/Removal/Trashing.h"

namespace Wrenbase {

// Moves items to the user's own Trash (Platform::moveToTrash); its errors pass on unchanged.
struct FileManagerTrasher : Trashing {
    std::optional<std::filesystem::path> trash(const std::filesystem::path& url) const override;

    bool operator==(const FileManagerTrasher&) const = default;
};

} // namespace Wrenbase
