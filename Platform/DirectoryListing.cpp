#include "Platform/DirectoryListing.h"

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

DirectoryListing::~DirectoryListing() {
    if (folder_ != nullptr) {
        ::closedir(folder_);
    }
}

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
        errno = 0;
        const dirent* item = ::readdir(folder_);
        if (item == nullptr) {
            error_ = errno;
            return;
        }
        std::string_view name(item->d_name);
        if (name.empty() || name == "." || name == ".." ||
            (options.skipsHiddenFiles && name.front() == '.')) {
            continue;
        }
        entries_.push_back(Entry{std::string(name), item->d_type});
    }
}

} // namespace Platform
