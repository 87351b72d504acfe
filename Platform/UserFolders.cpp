#include "Platform/UserFolders.h"

#include "Platform/FileRead.h"
#include "Platform/URLPaths.h"
#include "Platform/UserDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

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

namespace {

// The folder one value of user-dirs.dirs names: "$HOME/…" or an absolute path, in double quotes with
// backslash escapes; absent for anything else or for the home itself.
std::optional<std::filesystem::path> userDirsValue(std::string_view text, const std::filesystem::path& home) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && i + 2 < text.size()) {
            ++i;
        } else if (text[i] == '"') {
            return std::nullopt;
        }
        value.push_back(text[i]);
    }
    std::filesystem::path folder;
    if (value.starts_with("$HOME/")) {
        folder = home / value.substr(6);
    } else if (value.starts_with("/")) {
        folder = value;
    } else {
        return std::nullopt;
    }
    // Only a folder inside the home counts: the folders Spacewren cleans lie there.
    folder = standardizedPath(folder);
    const std::vector<std::string> inner = standardizedComponents(folder);
    const std::vector<std::string> outer = standardizedComponents(home);
    if (inner.size() <= outer.size() || !std::equal(outer.begin(), outer.end(), inner.begin())) {
        return std::nullopt;
    }
    return folder;
}

} // namespace

DesktopFolders desktopFolders(const std::filesystem::path& home) {
    DesktopFolders folders{home / "Desktop", home / "Documents", home / "Downloads",
                           home / "Music",   home / "Pictures",  home / "Videos"};
    const std::pair<std::string_view, std::filesystem::path DesktopFolders::*> keys[] = {
        {"XDG_DESKTOP_DIR", &DesktopFolders::desktop},   {"XDG_DOCUMENTS_DIR", &DesktopFolders::documents},
        {"XDG_DOWNLOAD_DIR", &DesktopFolders::download}, {"XDG_MUSIC_DIR", &DesktopFolders::music},
        {"XDG_PICTURES_DIR", &DesktopFolders::pictures}, {"XDG_VIDEOS_DIR", &DesktopFolders::videos},
    };
    std::optional<std::string> contents = readRegularFile(configFolder(home) / "user-dirs.dirs", 64 * 1024);
    if (!contents) {
        return folders;
    }
    std::size_t start = 0;
    while (start < contents->size()) {
        std::size_t end = std::min(contents->find('\n', start), contents->size());
        std::string_view line = std::string_view(*contents).substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        for (const auto& [key, member] : keys) {
            if (line.substr(0, equals) == key) {
                if (auto folder = userDirsValue(line.substr(equals + 1), home)) {
                    folders.*member = std::move(*folder);
                }
            }
        }
    }
    return folders;
}

std::vector<std::filesystem::path> dataDirectories() {
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string list = value != nullptr && value[0] != '\0' ? value : "/usr/local/share:/usr/share";
    std::vector<std::filesystem::path> folders;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = std::min(list.find(':', start), list.size());
        std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry.front() == '/') {
            folders.emplace_back(std::move(entry));
        }
        start = end + 1;
    }
    return folders;
}

std::optional<std::filesystem::path> temporaryFolder() {
    const char* value = std::getenv("TMPDIR");
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return standardizedPath(value);
}

bool isSharedTemporaryFolder(const std::filesystem::path& folder) {
    const std::string path = standardizedPath(folder).native();
    return std::find(sharedTemporaryFolders.begin(), sharedTemporaryFolders.end(), path) !=
           sharedTemporaryFolders.end();
}

} // namespace Platform
