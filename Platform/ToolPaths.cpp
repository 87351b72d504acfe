/*
 * Translates a tool's macOS path into its Debian one by exact match against a small fixed table.
 */
#include "Platform/ToolPaths.h"

#include <array>
#include <string_view>
#include <utility>

namespace Platform::ToolPaths {

namespace {

// macOS path, Debian path.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> debianPaths = {{
    {"/bin/ps", "/usr/bin/ps"},
    {"/usr/sbin/lsof", "/usr/bin/lsof"},
}};

} // namespace

std::string located(const std::string& toolPath) {
    // "/usr/sbin/lsof" gives "/usr/bin/lsof", while a bare "lsof" matches no entry.
    for (const auto& [macPath, debianPath] : debianPaths) {
        if (toolPath == macPath) {
            return std::string(debianPath);
        }
    }
    return toolPath;
}

} // namespace Platform::ToolPaths
