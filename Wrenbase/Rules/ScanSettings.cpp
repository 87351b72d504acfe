/*
 * Keeps a caller's large-file roots as given, or works out a default list from the home folder.
 * The default path gathers folders in a fixed order, drops those that do not resolve to a place
 * below the home, and accepts each remaining one unless it equals or lies under a root accepted
 * earlier.
 */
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
        // Linux: the English Videos beside Movies, then the desktop's own folders as it names them; none
        // walked twice, and none whose links lead out of the home.
        std::vector<fs::path> folders;
        for (const char* name : {"Documents", "Downloads", "Desktop", "Movies", "Music", "Videos"}) {
            folders.push_back(home / name);
        }
        const Platform::DesktopFolders desktop = Platform::desktopFolders(home);
        for (const fs::path& folder :
             {desktop.documents, desktop.download, desktop.desktop, desktop.videos, desktop.music}) {
            folders.push_back(folder);
        }
        const std::vector<std::string> homeComponents =
            Platform::standardizedComponents(Platform::resolvingSymlinksInPath(home));
        // True when `outer` is a leading run of `inner`, equal paths included. Comparing whole
        // components keeps /home/al from counting as a parent of /home/alice, which a plain text
        // prefix would allow.
        auto liesIn = [](const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
            return outer.size() <= inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
        };
        for (const fs::path& folder : folders) {
            const std::vector<std::string> components = Platform::standardizedComponents(folder);
            const std::vector<std::string> resolved =
                Platform::standardizedComponents(Platform::resolvingSymlinksInPath(folder));
            // The size test also drops a folder that resolves to the home itself, since taking it
            // would make the whole home a large-file root.
            if (resolved.size() <= homeComponents.size() || !liesIn(resolved, homeComponents)) {
                continue;
            }
            // Compares the paths as written, not resolved. If desktop.documents is again
            // home/Documents, it matches the root already taken and is skipped.
            if (std::none_of(this->largeFileRoots.begin(), this->largeFileRoots.end(),
                             [&](const fs::path& root) {
                                 return liesIn(components, Platform::standardizedComponents(root));
                             })) {
                this->largeFileRoots.push_back(folder);
            }
        }
    }
}

} // namespace Wrenbase
