#pragma once

#include "Wrenbase/Date.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace WrenbaseDirect {

// What the program sources read of a program's files.
namespace ProgramFiles {

// The content access date of the item itself (a link not followed); absent when it cannot be read.
std::optional<Wrenbase::Date> accessDate(const std::filesystem::path& path);
// Whether a regular file is there, a symbolic link counting as what it points to.
bool isRegularFile(const std::filesystem::path& path);
// The real path with every link resolved; the path tidied when it cannot be resolved.
std::filesystem::path resolved(const std::filesystem::path& path);
// The names in the folder in plain ascending order; none when it cannot be listed.
std::vector<std::string> childNames(const std::filesystem::path& folder);

} // namespace ProgramFiles

} // namespace WrenbaseDirect
