#include "Platform/ApplicationSupport.h"

#include "Platform/UserDatabase.h"

#include <cstdlib>
#include <string>

namespace Platform {

std::vector<std::filesystem::path> applicationSupportFolders() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return {std::filesystem::path(dataHome)};
    }
    return {userHome() / ".local/share"};
}

} // namespace Platform
