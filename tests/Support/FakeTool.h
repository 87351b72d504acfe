#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

// Writes an executable shell script (a "#!/bin/sh" line, then `script`) to `path` and returns the path, to
// stand in for a system tool.
std::string writeFakeTool(const std::filesystem::path& path, const std::string& script);

} // namespace TestSupport
