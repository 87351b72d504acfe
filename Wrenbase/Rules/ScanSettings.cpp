#include "Wrenbase/Rules/ScanSettings.h"

#include <utility>

namespace Wrenbase {

ScanSettings::ScanSettings(std::vector<std::filesystem::path> projectRoots, std::int64_t largeFileMinBytes,
                           std::optional<std::vector<std::filesystem::path>> largeFileRoots,
                           const std::filesystem::path& home)
    : projectRoots(std::move(projectRoots)), largeFileMinBytes(largeFileMinBytes) {
    if (largeFileRoots) {
        this->largeFileRoots = std::move(*largeFileRoots);
    } else {
        for (const char* name : {"Documents", "Downloads", "Desktop", "Movies", "Music"}) {
            this->largeFileRoots.push_back(home / name);
        }
    }
}

} // namespace Wrenbase
