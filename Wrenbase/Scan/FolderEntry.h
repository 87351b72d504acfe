#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/FileKind.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Wrenbase {

// One listed child of a folder.
struct FolderEntry {
    std::filesystem::path url; // as the directory listing returned it
    std::string name;          // last path component, raw bytes
    FileKind kind = FileKind::other;
    bool isFolder = false;             // a directory that is not a package
    std::optional<std::int64_t> bytes; // allocated bytes of a file; absent for directories and unread items
    bool isReadable = false;
    std::optional<Date> modified; // content modification date

    // The entry's identity in lists: its path.
    const std::string& id() const { return url.native(); }

    bool operator==(const FolderEntry&) const = default;
};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::FolderEntry> {
    std::size_t operator()(const Wrenbase::FolderEntry& entry) const noexcept;
};
