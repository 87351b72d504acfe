#include "Platform/UserFolders.h"

#include "Platform/URLPaths.h"
#include "Platform/UserDatabase.h"

#include <cstdlib>

namespace Platform {

bool isUserHome(const std::filesystem::path& home) {
    std::filesystem::path user = userHome();
    return standardizedPath(home) == standardizedPath(user) ||
           resolvingSymlinksInPath(home) == resolvingSymlinksInPath(user);
}

namespace {

std::filesystem::path folder(const std::filesystem::path& home, const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/' && isUserHome(home)) {
        return standardizedPath(value);
    }
    return home / fallback;
}

} // namespace

std::filesystem::path cacheFolder(const std::filesystem::path& home) {
    return folder(home, "XDG_CACHE_HOME", ".cache");
}

std::filesystem::path configFolder(const std::filesystem::path& home) {
    return folder(home, "XDG_CONFIG_HOME", ".config");
}

std::filesystem::path stateFolder(const std::filesystem::path& home) {
    return folder(home, "XDG_STATE_HOME", ".local/state");
}

std::filesystem::path dataFolder(const std::filesystem::path& home) {
    return folder(home, "XDG_DATA_HOME", ".local/share");
}

} // namespace Platform
