/*
 * Writes bytes in full, and replaces a file by filling a temporary one beside it and renaming that
 * over the target, so a reader opening the name gets the old or the new contents, not a mix.
 * Failures return false with errno set.
 */
#include "Platform/FileWrite.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A zero count sets no errno, so one is supplied for the caller.
                errno = EIO;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode) {
    // Placed in the target's folder because rename cannot cross file systems.
    std::string pattern = (file.parent_path() / ("." + file.filename().native() + ".XXXXXX")).native();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Flushed before the rename, so that a crash does not leave the new name over unwritten data.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept because close and unlink below may overwrite errno.
    int code = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(pattern.c_str(), file.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        errno = code != 0 ? code : EIO;
        return false;
    }
    // The rename itself is durable only once the folder is flushed.
    int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace Platform
