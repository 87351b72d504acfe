#include "Platform/FileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> result;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= limit) {
        std::string data;
        data.resize(static_cast<std::size_t>(info.st_size));
        std::size_t filled = 0;
        bool failed = false;
        // The file may grow while we read: read up to one byte past the limit to notice.
        for (;;) {
            if (filled == data.size()) {
                if (data.size() > limit) {
                    failed = true;
                    break;
                }
                data.resize(std::min(limit + 1, data.size() + 65536));
            }
            ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                failed = true;
                break;
            }
            if (n == 0) {
                break;
            }
            filled += static_cast<std::size_t>(n);
        }
        if (!failed && filled <= limit) {
            data.resize(filled);
            result = std::move(data);
        }
    }
    ::close(fd);
    return result;
}

} // namespace Platform
