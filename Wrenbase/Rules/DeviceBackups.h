#pragma once

#include "Wrenbase/Rules/DeviceBackup.h"
#include "Wrenbase/Scan/FileScanner.h"

#include <filesystem>
#include <stop_token>
#include <vector>

namespace Wrenbase {

// Finds the local iPhone and iPad backups (one folder each below `root`) and describes them from their
// Info.plist and Manifest.plist. Only reads.
struct DeviceBackups {
    std::filesystem::path root;
    FileScanner scanner; // measures each backup folder

    // "Library/Application Support/MobileSync/Backup" in the user's real home folder.
    static std::filesystem::path defaultRoot();

    // The backups below `root`, largest first (equal sizes in listing order). Nothing at `root` gives none.
    // Throws only the error of listing `root` (std::filesystem::filesystem_error). A backup that cannot be
    // measured (a stop request included) is listed with 0 bytes.
    std::vector<DeviceBackup> find(std::stop_token token = {}) const;
};

} // namespace Wrenbase
