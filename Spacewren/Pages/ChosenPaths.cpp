/*
 * Turns each chosen location into a string, trims it, and takes it in only if neither the caller's
 * list nor the one being built holds it.
 */
#include "Spacewren/Pages/ChosenPaths.h"

#include <algorithm>

namespace Spacewren {

std::vector<std::string> newChosenPaths(const std::vector<std::string>& current,
                                        const std::vector<std::filesystem::path>& chosen) {
    std::vector<std::string> added;
    for (const auto& location : chosen) {
        std::string path = location.string();
        // Stops at one character: "/a//" becomes "/a", but the root stays "/".
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        if (path.empty()) {
            continue;
        }
        if (std::find(current.begin(), current.end(), path) == current.end() &&
            std::find(added.begin(), added.end(), path) == added.end()) {
            added.push_back(path);
        }
    }
    return added;
}

} // namespace Spacewren
