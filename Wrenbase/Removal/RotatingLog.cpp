#include "Wrenbase/Removal/RotatingLog.h"

#include "Platform/FileDescriptor.h"
#include "Platform/FileRead.h"
#include "Platform/FileWrite.h"
#include "Wrenbase/Removal/LogHeld.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fmt/format.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Wrenbase {

namespace {

// A file that keeps being replaced by something else while we open it is not written at all.
constexpr int setAsideLimit = 16;

[[noreturn]] void throwErrno(int code, const std::string& what) {
    throw std::system_error(code != 0 ? code : EIO, std::generic_category(), what);
}

// Why what stands at a log's path is no file to write to; absent when it is a regular file of the user's
// own, or something the open reports by itself (a folder, nothing).
std::optional<std::string> foreignKind(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) {
        return "a symbolic link";
    }
    if (S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        return "not a regular file";
    }
    if (info.st_uid != ::geteuid()) {
        return "another user's file";
    }
    if (info.st_nlink > 1) {
        // Another name of the same file: a document of the user's, or a link another writer keeps.
        return "a file with another name";
    }
    return std::nullopt;
}

// Waits for the exclusive lock on `fd` for at most lockWait, then throws LogHeld.
void lockWithin(int fd, std::chrono::steady_clock::duration wait, const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            throwErrno(errno, "cannot lock " + name);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw LogHeld(name);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

// Moves what stands at `path` (a link itself, never what it points to) to a free name of our own beside it,
// replacing nothing, and says so; only when it is still `examined`. Writers of ours set aside one at a time,
// under the folder's lock: two that met the same planted file move it once, and the second never moves the
// new log the first made in its place. Throws when it cannot be moved.
void setAside(const std::filesystem::path& path, const struct stat& examined, const std::string& kind,
              const std::string& name) {
    const std::filesystem::path parent = path.parent_path().empty() ? "." : path.parent_path();
    Platform::FileDescriptor folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) {
        lockWithin(folder.get(), RotatingLog::lockWait, name);
    }
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0 || now.st_dev != examined.st_dev || now.st_ino != examined.st_ino) {
        return; // gone or replaced: another writer set it aside already
    }
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::filesystem::path aside = path;
        aside += attempt == 1 ? ".set-aside" : ".set-aside." + std::to_string(attempt);
        int result = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) {
            // A file system without exclusive rename: the name is checked to be free first.
            struct stat taken {};
            if (::lstat(aside.c_str(), &taken) == 0) {
                continue;
            }
            result = ::rename(path.c_str(), aside.c_str());
        }
        if (result == 0) {
            fmt::print(stderr,
                       "spacewren: “{}” is {}, not a file of this user's own; it was set aside as “{}”.\n",
                       path.native(), kind, aside.native());
            std::fflush(stderr);
            return;
        }
        if (errno == ENOENT) {
            return;
        }
        if (errno != EEXIST) {
            throwErrno(errno, "cannot set aside what stands in place of " + name);
        }
    }
    throwErrno(EEXIST, "cannot set aside what stands in place of " + name);
}

bool endsWithLineFeed(int fd, off_t size) {
    char last = '\n';
    for (;;) {
        ssize_t n = ::pread(fd, &last, 1, size - 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // An unreadable end counts as ended: an extra empty line would be harmless, but a guess is not
        // needed.
        return n != 1 || last == '\n';
    }
}

} // namespace

int RotatingLog::openLocked() const {
    // Never through a link, and never waiting for a reader of a FIFO.
    const int flags = O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int setAsides = 0;
    for (;;) {
        Platform::FileDescriptor fd(::open(fileURL.c_str(), flags, mode));
        if (!fd && errno == ENOENT) {
            if (!fileURL.parent_path().empty()) {
                std::filesystem::create_directories(fileURL.parent_path());
            }
            fd = Platform::FileDescriptor(::open(fileURL.c_str(), flags, mode));
        }
        if (!fd) {
            const int code = errno;
            struct stat atPath {};
            std::optional<std::string> kind;
            const bool present = ::lstat(fileURL.c_str(), &atPath) == 0;
            if (present) {
                kind = foreignKind(atPath);
            }
            // The link the open met was set aside by another writer meanwhile, and a file stands there now or
            // soon: opened again.
            const bool replaced = code == ELOOP && (!present || S_ISREG(atPath.st_mode));
            if ((!kind && !replaced) || ++setAsides > setAsideLimit) {
                throwErrno(code, "cannot open " + name);
            }
            if (kind) {
                setAside(fileURL, atPath, *kind, name);
            }
            continue;
        }
        struct stat opened {};
        if (::fstat(fd.get(), &opened) != 0) {
            throwErrno(errno, "cannot open " + name);
        }
        if (std::optional<std::string> kind = foreignKind(opened)) {
            fd = Platform::FileDescriptor();
            if (++setAsides > setAsideLimit) {
                throwErrno(EPERM, "cannot open " + name);
            }
            // Only what was examined is moved; something swapped in meanwhile is looked at again.
            setAside(fileURL, opened, *kind, name);
            continue;
        }
        // Whoever may open the file may hold its lock and stall every writer: it keeps only the bits given
        // to a new one.
        if ((opened.st_mode & 0777 & ~mode) != 0) {
            ::fchmod(fd.get(), opened.st_mode & 0777 & mode);
        }
        if (int status = ::fcntl(fd.get(), F_GETFL); status >= 0) {
            ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
        }
        lockWithin(fd.get(), lockWait, name);
        // Another writer may have rotated the file while we waited for its lock: then ours is the old one.
        struct stat atPath {};
        if (::lstat(fileURL.c_str(), &atPath) != 0 || atPath.st_dev != opened.st_dev ||
            atPath.st_ino != opened.st_ino) {
            continue;
        }
        return fd.release();
    }
}

void RotatingLog::append(const std::string& text) const {
    if (text.empty()) {
        return;
    }
    Platform::FileDescriptor fd(openLocked());
    struct stat info {};
    bool sized = ::fstat(fd.get(), &info) == 0;
    std::string block = text;
    if (sized && info.st_size > rotationSize) {
        std::string kept;
        if (carried) {
            const auto window = static_cast<std::size_t>(std::max<std::int64_t>(rotationSize, 1) * 4);
            kept = newestLines(carried(readTail(olderGenerationURL, window)),
                               static_cast<std::size_t>(rotationSize / 2));
        }
        std::error_code ignored;
        std::filesystem::remove(olderGenerationURL, ignored);
        std::error_code renameError;
        std::filesystem::rename(fileURL, olderGenerationURL, renameError);
        fd = Platform::FileDescriptor();
        if (renameError) {
            throw std::filesystem::filesystem_error("cannot rotate " + name, fileURL, olderGenerationURL,
                                                    renameError);
        }
        fd = Platform::FileDescriptor(openLocked());
        sized = ::fstat(fd.get(), &info) == 0;
        block = kept + block;
    }

    // A batch is all or nothing: a failed write is cut back to where the file ended, and a file whose last
    // line was left unfinished (a crash in the middle of a write) gets its line ended first, so every line
    // starts on a line of its own.
    if (sized && info.st_size > 0 && !endsWithLineFeed(fd.get(), info.st_size)) {
        block.insert(block.begin(), '\n');
    }
    if (!Platform::writeAll(fd.get(), block)) {
        const int code = errno;
        if (sized) {
            while (::ftruncate(fd.get(), info.st_size) != 0 && errno == EINTR) {
            }
        }
        throwErrno(code, "cannot write " + name);
    }
}

std::string RotatingLog::readTail(const std::filesystem::path& url, std::size_t maxBytes) {
    Platform::FileDescriptor fd(
        ::open(url.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        return {};
    }
    off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end <= 0) {
        return {};
    }
    auto size = static_cast<std::uint64_t>(end);
    bool longer = size > maxBytes;
    ::lseek(fd.get(), longer ? static_cast<off_t>(size - maxBytes) : 0, SEEK_SET);

    std::string bytes = Platform::readToEnd(fd.get(), SIZE_MAX,
                                            static_cast<std::size_t>(std::min<std::uint64_t>(size, maxBytes)))
                            .value_or(std::string());
    if (longer) {
        auto lineFeed = bytes.find('\n');
        if (lineFeed != std::string::npos) {
            bytes.erase(0, lineFeed + 1);
        }
    }
    return bytes;
}

std::string RotatingLog::newestLines(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t start = text.size() - limit;
    if (start > 0 && text[start - 1] != '\n') {
        std::size_t lineFeed = text.find('\n', start);
        start = lineFeed == std::string::npos ? text.size() : lineFeed + 1;
    }
    return text.substr(start);
}

} // namespace Wrenbase
