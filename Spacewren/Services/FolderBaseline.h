#pragma once

#include "Wrenbase/Date.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Spacewren {

// The larger folder sizes of one scan, kept to tell how much a folder has grown since. Stored as
// "folder-baseline.json": {"date": seconds since 2001-01-01 00:00:00 UTC, "sizes": {path: bytes}}.
struct FolderBaseline {
    Wrenbase::Date date;
    std::unordered_map<std::string, std::int64_t> sizes;

    // A baseline file is a few thousand folders; anything far larger is not one of ours.
    static constexpr std::size_t fileSizeLimit = 16 * 1024 * 1024;

    // The baseline in the file at `url`; absent when the file is missing, is not a regular file (a symbolic
    // link is never followed), exceeds fileSizeLimit or does not decode.
    static std::optional<FolderBaseline> read(const std::filesystem::path& url);

    // Absent when `bytes` is not a JSON object with a numeric "date" and an object "sizes" of integers.
    static std::optional<FolderBaseline> decode(std::string_view bytes);

    // Compact JSON. Paths that are not UTF-8 text cannot be JSON names and are left out.
    std::string encode() const;

    // Replaces the file at `url` by `bytes` atomically, creating its folder when missing; a symbolic link
    // at `url` is replaced, never written through. False when the write failed.
    static bool write(const std::filesystem::path& url, std::string_view bytes);

    bool operator==(const FolderBaseline&) const = default;
};

} // namespace Spacewren
