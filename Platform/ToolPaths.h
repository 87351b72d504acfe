#pragma once

#include <string>

namespace Platform {

// Where this system keeps the tools the product runs by their macOS paths.
namespace ToolPaths {

// The path the tool named by `toolPath` has here: Debian's own path for a tool it keeps elsewhere, else
// `toolPath` unchanged (tools without a counterpart, fakes in tests).
std::string located(const std::string& toolPath);

// The system's script tool. It has no counterpart here; a stand-in performs the scripts it is given.
inline constexpr const char* scriptTool = "/usr/bin/osascript";

} // namespace ToolPaths

} // namespace Platform
