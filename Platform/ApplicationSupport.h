#pragma once

#include <filesystem>
#include <vector>

namespace Platform {

// The folders where applications keep their own data for the user, most important first: $XDG_DATA_HOME when
// it holds an absolute path, else ".local/share" in the real home folder. Never empty.
std::vector<std::filesystem::path> applicationSupportFolders();

} // namespace Platform
