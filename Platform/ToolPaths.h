#pragma once

#include <string>

namespace Platform {

// Where this system keeps the tools the product runs by their macOS paths.
namespace ToolPaths {

// The path the tool named by `toolPath` has here: Debian's own path for a tool it keeps elsewhere, else
// `toolPath` unchanged (tools without a counterpart, fakes in tests).
std::string located(const std::string& toolPath);

// Where Debian keeps the tools that the product looks for in places of its own (Homebrew, Xcode, an
// application bundle): tried after those places.
inline constexpr const char* git = "/usr/bin/git";
inline constexpr const char* containerTool = "/usr/bin/docker";

// The system's script tool. It has no counterpart here: the Trash it empties through the Finder is emptied
// directly (Platform::TrashEmptying).
inline constexpr const char* scriptTool = "/usr/bin/osascript";

} // namespace ToolPaths

} // namespace Platform
