#include "Wrenbase/Removal/FileManagerTrasher.h"

#include "Platform/Trash.h"

namespace Wrenbase {

std::optional<std::filesystem::path> FileManagerTrasher::trash(const std::filesystem::path& url) const {
    return Platform::moveToTrash(url, Platform::userHome());
}

} // namespace Wrenbase
