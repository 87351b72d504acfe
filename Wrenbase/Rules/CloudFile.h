#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/HashCombine.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Wrenbase {

// One listed file of iCloud Drive or of an attachments folder.
struct CloudFile {
    std::filesystem::path url;
    std::int64_t bytes = 0;         // total allocated size
    std::optional<Date> lastOpened; // content access date, when the file system has one

    // Identity in lists: the file's path.
    const std::string& id() const { return url.native(); }

    bool operator==(const CloudFile&) const = default;
};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::CloudFile> {
    std::size_t operator()(const Wrenbase::CloudFile& file) const noexcept;
};
