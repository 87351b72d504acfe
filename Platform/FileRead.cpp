/*
 * Reads files through plain descriptors in layers: readRegularFile() opens and checks a file,
 * readToEnd() grows a buffer up to the limit, and readFully() loops over the system calls beneath
 * it. A short count from readFully() is what readToEnd() takes as the end of the file.
 */
#include "Platform/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

int openForReading(int folder, const char* path, int flags) {
    int fd = ::openat(folder, path, flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
        fd = ::openat(folder, path, flags);
    }
    return fd;
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    int fd =
        openForReading(AT_FDCWD, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> result;
    struct stat info {};
    // Checked on the open descriptor, not the path, so the file tested is the one read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= limit) {
        // The file may grow while we read: the size read decides.
        result = readToEnd(fd, limit, static_cast<std::size_t>(info.st_size));
        if (result && result->size() > limit) {
            result.reset();
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::string> readToEnd(int fd, std::size_t limit, std::size_t expected) {
    // One byte beyond the limit is enough to show that the file is bigger; the SIZE_MAX case
    // avoids wrapping to 0.
    const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
    std::string data(std::min(expected, most), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (data.size() >= most) {
                break;
            }
            // With limit 100 and expected 40, a 40-byte file fills the first buffer, the buffer
            // grows to 101, and the next read returns 0, which ends the loop.
            data.resize(std::min(most, data.size() + 65536));
        }
        const std::size_t want = data.size() - filled;
        const ssize_t n = readFully(fd, data.data() + filled, want);
        if (n < 0) {
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < want) {
            break;
        }
    }
    data.resize(filled);
    return data;
}

ssize_t readFully(int fd, void* buffer, std::size_t length, off_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t filled = 0;
    while (filled < length) {
        // pread leaves the file's own offset alone, so each round must add the bytes already
        // filled; read advances by itself.
        const ssize_t n =
            offset < 0 ? ::read(fd, bytes + filled, length - filled)
                       : ::pread(fd, bytes + filled, length - filled, offset + static_cast<off_t>(filled));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(filled);
}

} // namespace Platform
