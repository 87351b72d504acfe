#pragma once

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// One folder opened and listed whole ("." and ".." left out). It stays open while the listing lives, so that
// its entries can be examined and opened relative to it: a folder on the way swapped for a symbolic link
// meanwhile cannot redirect those calls.
class DirectoryListing {
  public:
    struct Entry {
        std::string name;
        unsigned char type; // the listing's DT_ value; DT_UNKNOWN where the file system does not tell
    };

    struct Options {
        bool skipsHiddenFiles = false; // leave out names that begin with "."
        bool followsLink = true; // for a folder opened by path: whether a final symbolic link is followed
        std::size_t maxEntries = SIZE_MAX; // stop reading once this many entries are kept
    };

    // Opens the folder at `path`.
    explicit DirectoryListing(const std::filesystem::path& path);
    DirectoryListing(const std::filesystem::path& path, const Options& options);
    // Opens the folder `name` inside an open one, never through a symbolic link.
    DirectoryListing(const DirectoryListing& parent, const std::string& name);
    DirectoryListing(const DirectoryListing& parent, const std::string& name, const Options& options);
    // Lists a folder the caller holds open (through a descriptor of its own).
    DirectoryListing(int folderFd, const Options& options);
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;
    DirectoryListing(DirectoryListing&& other) noexcept;
    DirectoryListing& operator=(DirectoryListing&& other) noexcept;

    // Whether the folder could be opened; its entries may still be incomplete (see error()).
    bool isOpen() const { return folder_ != nullptr; }
    // 0 when the folder was opened and read to the end (or to `maxEntries`); otherwise the errno of the step
    // that failed, opening or reading. Entries read before a reading error are kept.
    int error() const { return error_; }
    // The open folder, for calls relative to it; -1 when it could not be opened.
    int descriptor() const;
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    void read(int fd, const Options& options);

    DIR* folder_ = nullptr;
    std::vector<Entry> entries_;
    int error_ = 0;
};

// The names in an open folder ("." and ".." left out), read through a descriptor of its own so the caller's
// position is untouched; absent, with errno set, when it cannot be read whole.
std::optional<std::vector<std::string>> namesIn(int folderFd);

} // namespace Platform
