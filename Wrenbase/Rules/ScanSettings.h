#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace Wrenbase {

// The options of one whole-disk scan.
struct ScanSettings {
    std::vector<std::filesystem::path> projectRoots; // where the project junk finder looks for code projects
    std::int64_t largeFileMinBytes = 0;              // size from which a file counts as large
    std::vector<std::filesystem::path> largeFileRoots; // where the large files finder looks

    // Without large-file roots: Documents, Downloads, Desktop, Movies, Music and Videos of `home`, in this
    // order, then the desktop's documents, download, desktop, videos and music folders as it names them
    // (Platform::desktopFolders) that lie in none of the roots before; a folder whose links lead out of the
    // home is left out. A given list, even an empty one, is kept.
    ScanSettings(std::vector<std::filesystem::path> projectRoots, std::int64_t largeFileMinBytes,
                 std::optional<std::vector<std::filesystem::path>> largeFileRoots,
                 const std::filesystem::path& home);

    bool operator==(const ScanSettings&) const = default;
};

} // namespace Wrenbase
