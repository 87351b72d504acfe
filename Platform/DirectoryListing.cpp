/*
 * Opens a folder, reads its entries into memory and keeps the stream open for later relative
 * calls. The opening constructors differ in how they obtain a descriptor; read() then takes it
 * over, fills the entries and records any errno. namesIn() reads plain names in a similar way, but
 * closes its stream and drops a partial result on an error.
 */
#include "Platform/DirectoryListing.h"

#include "Platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

// The flags opendir uses: a FIFO or device put where the folder was never blocks the caller.
constexpr int openFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

} // namespace

DirectoryListing::DirectoryListing(const std::filesystem::path& path) : DirectoryListing(path, Options()) {}

DirectoryListing::DirectoryListing(const DirectoryListing& parent, const std::string& name)
    : DirectoryListing(parent, name, Options()) {}

DirectoryListing::DirectoryListing(const std::filesystem::path& path, const Options& options) {
    read(::open(path.c_str(), openFlags | (options.followsLink ? 0 : O_NOFOLLOW)), options);
}

DirectoryListing::DirectoryListing(const DirectoryListing& parent, const std::string& name,
                                   const Options& options) {
    read(::openat(parent.descriptor(), name.c_str(), openFlags | O_NOFOLLOW), options);
}

DirectoryListing::DirectoryListing(int folderFd, const Options& options) {
    // Opening "." creates a separate open file description, so reading here does not move the
    // caller's position and closing the stream leaves folderFd open.
    read(::openat(folderFd, ".", openFlags), options);
}

DirectoryListing::~DirectoryListing() {
    if (folder_ != nullptr) {
        ::closedir(folder_);
    }
}

// The source is left without a stream, so its destructor closes nothing and its isOpen() turns
// false.
DirectoryListing::DirectoryListing(DirectoryListing&& other) noexcept
    : folder_(std::exchange(other.folder_, nullptr)), entries_(std::move(other.entries_)),
      error_(other.error_) {}

DirectoryListing& DirectoryListing::operator=(DirectoryListing&& other) noexcept {
    if (this != &other) {
        if (folder_ != nullptr) {
            ::closedir(folder_);
        }
        folder_ = std::exchange(other.folder_, nullptr);
        entries_ = std::move(other.entries_);
        error_ = other.error_;
    }
    return *this;
}

int DirectoryListing::descriptor() const {
    return folder_ != nullptr ? ::dirfd(folder_) : -1;
}

// Takes ownership of fd: the stream owns it once fdopendir succeeds, and it is closed here when
// that fails.
void DirectoryListing::read(int fd, const Options& options) {
    if (fd < 0) {
        error_ = errno;
        return;
    }
    folder_ = ::fdopendir(fd);
    if (folder_ == nullptr) {
        error_ = errno;
        ::close(fd);
        return;
    }
    while (entries_.size() < options.maxEntries) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // is cleared before each call and 0 then means the end.
        errno = 0;
        const dirent* item = ::readdir(folder_);
        if (item == nullptr) {
            error_ = errno;
            return;
        }
        std::string_view name(item->d_name);
        if (name.empty() || name == "." || name == ".." ||
            (options.skipsHiddenFiles && name.front() == '.')) {
            // Skipped names do not count towards maxEntries.
            continue;
        }
        entries_.push_back(Entry{std::string(name), item->d_type});
    }
}

std::optional<std::vector<std::string>> namesIn(int folderFd) {
    FileDescriptor copy(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!copy) {
        return std::nullopt;
    }
    DIR* stream = ::fdopendir(copy.get());
    if (stream == nullptr) {
        return std::nullopt;
    }
    // The stream owns the descriptor from here on; leaving it in `copy` too would close it twice.
    copy.release();
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        struct dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            // Saved first because closedir may change errno.
            int code = errno;
            ::closedir(stream);
            if (code != 0) {
                errno = code;
                return std::nullopt;
            }
            return names;
        }
        std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
}

} // namespace Platform
