#pragma once

#include <string>

namespace WrenbaseDirect {

// Whether the path names a regular file (links followed) that this process may execute.
bool isExecutableFile(const std::string& path);

} // namespace WrenbaseDirect
