#include "Platform/ApplicationURLs.h"

#include "Platform/DirectoryListing.h"
#include "Platform/UserDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace Platform {

namespace {

// Equal but for the letter case of ASCII letters.
bool equalIgnoringASCIICase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

} // namespace

std::vector<std::filesystem::path> desktopDataFolders() {
    std::vector<std::filesystem::path> folders;
    std::string dataHome = variable("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome.front() == '/') {
        folders.emplace_back(dataHome);
    } else {
        std::string home = variable("HOME");
        folders.push_back((!home.empty() && home.front() == '/' ? std::filesystem::path(home) : userHome()) /
                          ".local/share");
    }
    std::string dataDirs = variable("XDG_DATA_DIRS");
    if (dataDirs.empty()) {
        dataDirs = "/usr/local/share:/usr/share";
    }
    std::size_t start = 0;
    while (start <= dataDirs.size()) {
        std::size_t end = dataDirs.find(':', start);
        if (end == std::string::npos) {
            end = dataDirs.size();
        }
        std::string entry = dataDirs.substr(start, end - start);
        if (!entry.empty() && entry.front() == '/') {
            folders.emplace_back(entry);
        }
        start = end + 1;
    }
    return folders;
}

std::vector<std::filesystem::path> applicationURLs(const std::string& identifier,
                                                   const std::vector<std::filesystem::path>& dataFolders) {
    std::vector<std::filesystem::path> found;
    if (identifier.empty() || identifier == "." || identifier == ".." ||
        identifier.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        return found;
    }
    const std::string wanted = identifier + ".desktop";
    for (const auto& folder : dataFolders) {
        DirectoryListing listing(folder / "applications");
        for (const auto& entry : listing.entries()) {
            if (entry.type != DT_DIR && equalIgnoringASCIICase(entry.name, wanted)) {
                found.push_back(folder / "applications" / entry.name);
            }
        }
    }
    return found;
}

} // namespace Platform
