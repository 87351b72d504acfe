#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace Platform {

// Reads a small outside file whole, defensively: the final component is never followed when it is a symbolic
// link, a FIFO or device never blocks the caller, and only a regular file of at most `limit` bytes is read.
// Absent when any of these checks fails or the file cannot be read.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit);

} // namespace Platform
