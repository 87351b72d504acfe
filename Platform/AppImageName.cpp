/*
 * Recognises AppImage file names and derives a program name and an identifier from them, by text
 * alone; appImageIdentifier chains the other two steps.
 */
#include "Platform/AppImageName.h"

#include <algorithm>

namespace Platform {

namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return result;
}

} // namespace

bool isAppImageName(std::string_view name) {
    // The suffix is 9 bytes long, so a name that is nothing but ".appimage" is refused.
    return name.size() > 9 && lowered(name).ends_with(".appimage");
}

std::string appImageName(const std::filesystem::path& file) {
    std::string stem = file.stem().native();
    // Starting at 1 keeps the result from being empty, and stopping one short of the end makes
    // rest[0] exist. "Editor-2.1.0-x86_64" is cut at index 6, where a digit follows.
    for (std::size_t i = 1; i + 1 < stem.size(); ++i) {
        if (stem[i] != '-' && stem[i] != '_' && stem[i] != ' ' && stem[i] != '.') {
            continue;
        }
        const std::string rest = lowered(std::string_view(stem).substr(i + 1));
        if ((rest[0] >= '0' && rest[0] <= '9') || rest.starts_with("x86") || rest.starts_with("amd64") ||
            rest.starts_with("aarch64") || rest.starts_with("arm")) {
            return stem.substr(0, i);
        }
    }
    return stem;
}

std::string identifierFromName(std::string_view name) {
    std::string id;
    for (char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
        // "a..b" becomes "a.b", while two spaces become "--".
        if (c == '.' && !id.empty() && id.back() == '.') {
            continue;
        }
        id += plain ? c : '-';
    }
    return id;
}

std::string appImageIdentifier(const std::filesystem::path& file) {
    return identifierFromName(appImageName(file));
}

} // namespace Platform
