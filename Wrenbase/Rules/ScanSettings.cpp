#include "Wrenbase/Rules/ScanSettings.h"

#include "Platform/URLPaths.h"
#include "Platform/UserFolders.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Wrenbase {

namespace fs = std::filesystem;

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
        // Linux: the desktop's own folders, as it names them, beside those; none walked twice.
        const Platform::DesktopFolders desktop = Platform::desktopFolders(home);
        for (const fs::path& folder : {desktop.documents, desktop.download, desktop.desktop, desktop.videos,
                                       desktop.music, desktop.pictures}) {
            const std::vector<std::string> components = Platform::standardizedComponents(folder);
            if (std::none_of(
                    this->largeFileRoots.begin(), this->largeFileRoots.end(), [&](const fs::path& root) {
                        const std::vector<std::string> outer = Platform::standardizedComponents(root);
                        return outer.size() <= components.size() &&
                               std::equal(outer.begin(), outer.end(), components.begin());
                    })) {
                this->largeFileRoots.push_back(folder);
            }
        }
    }
}

} // namespace Wrenbase
