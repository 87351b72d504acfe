#pragma once

#include "Wrenbase/Removal/Trashing.h"

namespace Wrenbase {

// Moves items to the user's own Trash (Platform::moveToTrash); its errors pass on unchanged.
struct FileManagerTrasher : Trashing {
    std::optional<std::filesystem::path> trash(const std::filesystem::path& url) const override;
    std::optional<std::filesystem::path> trashAt(int folderFd, const std::string& name,
                                                 const std::filesystem::path& url,
                                                 Platform::FileIdentity expected) const override;

    // No fields: any two are interchangeable. (A defaulted comparison would be deleted, as the base has
    // none.)
    bool operator==(const FileManagerTrasher&) const { return true; }
};

} // namespace Wrenbase
