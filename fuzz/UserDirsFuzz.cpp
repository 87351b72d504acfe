// A user-dirs.dirs file, as the desktop or a hand edit leaves it. Whatever it says, no folder holds a NUL and
// every folder lies inside the home.
#include "FuzzSupport.h"
#include "Platform/URLPaths.h"
#include "Platform/UserFolders.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path home = "/home/fuzz";
    const Platform::DesktopFolders folders = Platform::desktopFolders(FuzzSupport::view(data, size), home);
    const std::vector<std::string> outer = Platform::standardizedComponents(home);
    for (const std::filesystem::path& folder : {folders.desktop, folders.documents, folders.download,
                                                folders.music, folders.pictures, folders.videos}) {
        if (folder.native().find('\0') != std::string::npos) {
            std::abort();
        }
        const std::vector<std::string> inner = Platform::standardizedComponents(folder);
        if (inner.size() <= outer.size() || !std::equal(outer.begin(), outer.end(), inner.begin())) {
            std::abort();
        }
    }
    return 0;
}
