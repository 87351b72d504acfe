#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace Platform {

// Opens a file to read its contents without changing its access time where the caller owns it (O_NOATIME):
// reading must not make a long-unused file look used. Where the kernel refuses that flag (EPERM, a file of
// another user) the file is opened plainly. `flags` are the other open flags; the descriptor, or -1.
int openForReading(int folder, const char* path, int flags);

// Reads a small outside file whole, defensively: the final component is never followed when it is a symbolic
// link, a FIFO or device never blocks the caller, and only a regular file of at most `limit` bytes is read.
// Absent when any of these checks fails or the file cannot be read.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit);

// Reads `length` bytes into `buffer`, resuming after interruptions and short reads: from the file's current
// offset, or at `offset` when it is not negative (the file's offset then stays). The count read, short only
// at the end of the file; -1 when a read fails, errno then telling why.
ssize_t readFully(int fd, void* buffer, std::size_t length, off_t offset = -1);

// Reads an open file from its current offset to its end, resuming after interruptions. At most one byte past
// `limit` is read, so a result longer than `limit` tells that the file is bigger. `expected` is a guess of
// the size, to read in one go. Absent when a read fails; errno then tells why.
std::optional<std::string> readToEnd(int fd, std::size_t limit, std::size_t expected = 0);

} // namespace Platform
