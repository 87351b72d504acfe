#pragma once

#include "Platform/UniformTypes.h"
#include "Wrenbase/Scan/FileKind.h"
#include "Wrenbase/Scan/FolderEntry.h"

#include <filesystem>
#include <vector>

namespace Wrenbase {

// Lists the immediate children of one folder for the Folders page. Stateless; callable from any thread.
struct FolderBrowser {
    // The children of the folder at `url` (hidden items included, ".DS_Store" left out), sorted by name in
    // code point order of the names' composed form. Throws std::filesystem::filesystem_error with the
    // system's error when the folder cannot be read; a child whose attributes cannot be read is still listed,
    // as unreadable.
    static std::vector<FolderEntry>
    list(const std::filesystem::path& url,
         const Platform::UniformTypeDatabase& types = Platform::UniformTypeDatabase::shared());

    // The kind of `url` from what the caller knows of it and its filename extension.
    static FileKind
    fileKind(const std::filesystem::path& url, bool isDirectory, bool isPackage,
             const Platform::UniformTypeDatabase& types = Platform::UniformTypeDatabase::shared());
};

} // namespace Wrenbase
