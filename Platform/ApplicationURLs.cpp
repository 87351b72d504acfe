/*
 * Finds the desktop entry files of an application by its identifier. desktopDataFolders gives the
 * search order, the user's own data folder before the shared ones, and applicationURLs keeps the
 * order it is given, so with that list a user's entry comes before a system one.
 */
#include "Platform/ApplicationURLs.h"

#include "Platform/DirectoryListing.h"
#include "Platform/UserDatabase.h"
#include "Platform/UserFolders.h"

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

} // namespace

std::vector<std::filesystem::path> desktopDataFolders() {
    std::vector<std::filesystem::path> folders = {dataFolder(userHome())};
    for (std::filesystem::path& folder : dataDirectories()) {
        folders.push_back(std::move(folder));
    }
    return folders;
}

std::vector<std::filesystem::path> applicationURLs(const std::string& identifier,
                                                   const std::vector<std::filesystem::path>& dataFolders) {
    std::vector<std::filesystem::path> found;
    // The length 2 is spelled out because a plain C string would end at the zero byte and search
    // for "/" alone.
    if (identifier.empty() || identifier == "." || identifier == ".." ||
        identifier.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        return found;
    }
    const std::string wanted = identifier + ".desktop";
    for (const auto& folder : dataFolders) {
        DirectoryListing listing(folder / "applications");
        for (const auto& entry : listing.entries()) {
            // Only folders are refused, so a symbolic link passes; the path added keeps the
            // entry's own spelling.
            if (entry.type != DT_DIR && equalIgnoringASCIICase(entry.name, wanted)) {
                found.push_back(folder / "applications" / entry.name);
            }
        }
    }
    return found;
}

} // namespace Platform
