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

// Reads an open file from its current offset to its end, resuming after interruptions. At most one byte past
// `limit` is read, so a result longer than `limit` tells that the file is bigger. `expected` is a guess of
// the size, to read in one go. Absent when a read fails; errno then tells why.
std::optional<std::string> readToEnd(int fd, std::size_t limit, std::size_t expected = 0);

} // namespace Platform
