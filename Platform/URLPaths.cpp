/*
 * Normalises paths by text alone and, on request, against the disk. The purely textual clean-up is
 * the base: both link resolution and splitting into components start from its result. Since ".."
 * is folded before links are looked at, "/link/../x" becomes "/x" wherever the link points.
 */
#include "Platform/URLPaths.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace Platform {

std::filesystem::path standardizedPath(const std::filesystem::path& path) {
    const std::string& text = path.native();
    bool absolute = !text.empty() && text.front() == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound is inclusive so that empty text still makes one pass. "/a/./b//../c/" leaves the
    // parts a and c, giving "/a/c".
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string part = text.substr(start, end - start);
        if (part.empty() || part == ".") {
            // skip
        } else if (part == "..") {
            // A ".." cancels the name before it. With nothing to cancel it is dropped at the root
            // ("/../a" gives "/a") but kept in a relative path ("../../a" stays).
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);
            }
        } else {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += '/';
        }
        out += parts[i];
    }
    // Not by assigning "." to `out`: GCC 12 warns falsely (-Wrestrict) about that at -O3.
    if (out.empty()) {
        return std::filesystem::path(".");
    }
    return std::filesystem::path(out);
}

std::filesystem::path resolvingSymlinksInPath(const std::filesystem::path& path) {
    std::filesystem::path standard = standardizedPath(path);
    std::string prefix = standard.native();
    std::string rest;
    // Resolve the longest prefix that exists; keep what follows it as written.
    for (;;) {
        char buffer[PATH_MAX];
        if (::realpath(prefix.c_str(), buffer) != nullptr) {
            std::string resolved(buffer);
            if (!rest.empty()) {
                // A prefix that resolves to "/" already ends in the separator.
                if (resolved.back() != '/') {
                    resolved += '/';
                }
                resolved += rest;
            }
            return std::filesystem::path(resolved);
        }
        std::size_t slash = prefix.rfind('/');
        // No parent is left to try; "/" would otherwise be its own parent forever.
        if (slash == std::string::npos || prefix == "/") {
            return standard;
        }
        // Built in place: GCC 12 warns falsely (-Wrestrict) about `last + "/" + rest` at -O2.
        if (!rest.empty()) {
            rest.insert(0, 1, '/');
        }
        // With "/t/link" leading to "/data", "/t/link/new/f" fails twice, moving "f" and then
        // "new" into `rest`, and ends as "/data/new/f".
        rest.insert(0, prefix, slash + 1, std::string::npos);
        prefix = slash == 0 ? "/" : prefix.substr(0, slash);
    }
}

std::vector<std::string> standardizedComponents(const std::filesystem::path& path) {
    // An empty path standardises to ".", which yields no components.
    const std::string text = standardizedPath(path).native();
    std::vector<std::string> parts;
    std::size_t start = 0;
    if (!text.empty() && text.front() == '/') {
        parts.emplace_back("/");
        start = 1;
    }
    while (start < text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string part = text.substr(start, end - start);
        if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    return parts;
}

} // namespace Platform
