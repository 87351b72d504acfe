#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/FileStamp.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Wrenbase {

// One copy in a duplicate group.
struct DuplicateFile {
    std::filesystem::path url;
    std::optional<Date> created;
    std::optional<Date> modified;
    std::int64_t reclaimable = 0; // what removing this copy alone would free
    std::optional<FileStamp> stamp;

    const std::string& id() const { return url.native(); }

    bool operator==(const DuplicateFile&) const = default;
};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::DuplicateFile> {
    std::size_t operator()(const Wrenbase::DuplicateFile& file) const noexcept;
};
