/*
 * Turns a path that starts with "~" into one below the given home, with the Trash folder as the
 * one exception to plain substitution.
 */
#include "Spacewren/Services/ExpandHome.h"

#include "Platform/Trash.h"

#include <string>

namespace Spacewren {

std::filesystem::path expandHome(std::string_view path, const std::filesystem::path& home) {
    if (!path.starts_with('~')) {
        return std::filesystem::path(path);
    }
    constexpr std::string_view trash = "~/.Trash";
    // The next character must end the name: "~/.Trash/a" matches, "~/.Trashed" is an ordinary path
    // below the home.
    if (path.starts_with(trash) && (path.size() == trash.size() || path[trash.size()] == '/')) {
        std::string expanded = Platform::trashFolder(home).native();
        expanded.append(path.substr(trash.size()));
        return std::filesystem::path(std::move(expanded));
    }
    std::string expanded = home.native();
    // A home given as a directory ("/home/me/") must not give "/home/me//Movies".
    while (!expanded.empty() && expanded.back() == '/') {
        expanded.pop_back();
    }
    expanded.append(path.substr(1));
    // A home of "/" was stripped to nothing above; "~" alone then still names the root.
    return expanded.empty() ? std::filesystem::path("/") : std::filesystem::path(std::move(expanded));
}

} // namespace Spacewren
