/*
 * Passes both ways of moving an item to the Trash, by path or by name within an open folder, on to
 * the platform layer, adding the user's home folder to each call.
 */
#include "Wrenbase/Removal/FileManagerTrasher.h"

#include "Platform/Trash.h"

namespace Wrenbase {

std::optional<std::filesystem::path> FileManagerTrasher::trash(const std::filesystem::path& url) const {
    return Platform::moveToTrash(url, Platform::userHome());
}

std::optional<std::filesystem::path> FileManagerTrasher::trashAt(int folderFd, const std::string& name,
                                                                 const std::filesystem::path& url,
                                                                 Platform::FileIdentity expected) const {
    return Platform::moveToTrashAt(folderFd, name, url, Platform::userHome(), expected);
}

} // namespace Wrenbase
