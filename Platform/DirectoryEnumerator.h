#pragma once

#include "Platform/DirectoryListing.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Platform {

// Walks everything below a root folder, depth first in listing order, a folder's own item before its contents
// (the root itself is not an item). Symbolic links are never followed: a link is an item, never a folder to
// enter. Each folder is listed whole when it is entered and stays open until its contents are done, and every
// item is examined relative to its open folder.
class DirectoryEnumerator {
  public:
    struct Options {
        bool skipsHiddenFiles = false; // names beginning with "." are neither items nor entered
        // The first folder that cannot be opened or read to the end ends the walk; otherwise it is passed
        // over (with what could be read of it).
        bool stopsOnError = false;
        bool followsRootLink = true; // whether a root that is a symbolic link is walked through
        // The statx values read for every item (its type is always read with them); 0 reads nothing but the
        // type, and that only where the listing does not tell it.
        unsigned int valuesMask = 0;
        // For callers that give up after this many items: a folder is read no further than one entry past
        // what could still be visited.
        std::int64_t itemLimit = std::numeric_limits<std::int64_t>::max();
    };

    struct Item {
        std::string path;
        std::string name;
        std::size_t level = 0;              // 1 for the root's own contents
        int folderDescriptor = -1;          // the open folder that holds the item, for calls relative to it
        unsigned char type = DT_UNKNOWN;    // DT_ value; DT_UNKNOWN when the item could not be examined
        std::optional<struct statx> values; // absent when not read or the read failed
    };

    DirectoryEnumerator(const std::filesystem::path& root, const Options& options);
    // Walks below a folder the caller holds open; `root` names it in the items' paths.
    DirectoryEnumerator(int rootFd, const std::filesystem::path& root, const Options& options);

    // The next item, valid until the following call; null when the walk is over. A folder returned before is
    // entered first, unless skipDescendants() was called for it.
    const Item* next();
    // Keeps the walk out of the folder last returned by next().
    void skipDescendants() { enterLast_ = false; }
    // Whether some folder, the root included, could not be opened or read to the end.
    bool hadError() const { return hadError_; }

  private:
    struct Frame {
        DirectoryListing listing;
        std::string path;
        std::size_t next = 0;
    };

    DirectoryListing::Options listingOptions() const;
    void enter(DirectoryListing listing, std::string path);
    void examine(Item& item) const;

    Options options_;
    std::vector<Frame> stack_;
    Item item_;
    bool enterLast_ = false;
    bool hadError_ = false;
    std::int64_t visited_ = 0;
};

} // namespace Platform
