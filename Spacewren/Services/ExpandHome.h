#pragma once

#include <filesystem>
#include <string_view>

namespace Spacewren {

// The demo's path rule: a fabricated path that begins with "~" is `home` followed by the rest of the path
// ("~/Movies" is the Movies folder of `home`); any other path is used unchanged. The user's Trash,
// "~/.Trash", is the Trash folder of `home` on this system (Platform::trashFolder), with the rest of the path
// below it.
std::filesystem::path expandHome(std::string_view path, const std::filesystem::path& home);

} // namespace Spacewren
