#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Platform {

// The path with "." and ".." segments and repeated or trailing slashes removed, without touching the disk.
std::filesystem::path standardizedPath(const std::filesystem::path& path);

// The standardised path with every symbolic link of its existing part resolved; the part that does not exist
// stays as written. Never fails.
std::filesystem::path resolvingSymlinksInPath(const std::filesystem::path& path);

// The components of the standardised path: "/" first for an absolute path, then each name. No links resolved,
// no case folding.
std::vector<std::string> standardizedComponents(const std::filesystem::path& path);

} // namespace Platform
