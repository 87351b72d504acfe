#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/HashCombine.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace Wrenbase {

// Identity of an item when it was found: a changed stamp makes removal skip the item.
struct FileStamp {
    std::optional<std::uint64_t> file; // the file system's file identifier
    std::optional<Date> modified;      // content modification date, to the nanosecond

    // Reads the stamp of the item itself (a symbolic link is not followed) from the file system now; absent
    // when the item is gone or cannot be examined.
    static std::optional<FileStamp> read(const std::filesystem::path& url);

    bool operator==(const FileStamp&) const = default;
};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::FileStamp> {
    std::size_t operator()(const Wrenbase::FileStamp& stamp) const noexcept {
        std::size_t seed = 0;
        Wrenbase::hashValue(seed, stamp.file);
        Wrenbase::hashValue(
            seed, stamp.modified ? std::optional<std::int64_t>(stamp.modified->time_since_epoch().count())
                                 : std::nullopt);
        return seed;
    }
};
