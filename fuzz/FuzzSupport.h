#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace FuzzSupport {

// One scratch folder per fuzzing process, removed when the process ends normally.
inline const std::filesystem::path& scratch() {
    // Never destroyed: the exit handler below runs after a static's destructor would have.
    static const std::filesystem::path& folder = *new std::filesystem::path([] {
        char pattern[] = "/tmp/spacewren-fuzz-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch(), ignored);
        });
        return std::filesystem::path(pattern);
    }());
    return folder;
}

// Replaces the file with the given bytes (a new inode each time, so no cache takes it for the old one).
inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::string temporary = path.native() + ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::abort();
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        std::abort();
    }
}

inline std::string_view view(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Splits the input at the first occurrence of `separator` (absent: all in the first part).
inline std::pair<std::string_view, std::string_view> split(std::string_view input,
                                                           std::string_view separator) {
    std::size_t at = input.find(separator);
    if (at == std::string_view::npos) {
        return {input, {}};
    }
    return {input.substr(0, at), input.substr(at + separator.size())};
}

} // namespace FuzzSupport
