#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Wrenbase {

// What one item the application moved to the Trash was when it went there: enough to tell it from anything
// that takes its name or its place in the Trash later.
struct TrashedItem {
    std::string trashPath;                       // where it went in the Trash, exactly as the log has it
    std::uint64_t device = 0;                    // its file system
    std::uint64_t inode = 0;                     // its serial number there
    std::uint32_t kind = 0;                      // its file type bits (file, folder, link …)
    std::optional<std::int64_t> bornNanoseconds; // its birth time, where the file system keeps one

    bool operator==(const TrashedItem&) const = default;

    // The entry `name` of an open folder as it is now (a symbolic link is not followed), recorded under
    // `trashPath`; absent when it cannot be examined.
    static std::optional<TrashedItem> examine(int folderFd, const std::string& name, std::string trashPath);

    // Whether `now` (examined as above) is this very item: same file system, serial number, type and, where
    // both know it, birth time.
    bool isSameItem(const TrashedItem& now) const;
};

} // namespace Wrenbase
