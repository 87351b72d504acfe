#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace WrenbaseDirect {

// One disk image of a container or virtual-machine tool.
struct VMDisk {
    std::string name;                // the tool's display name, or "Lima: " and the instance folder's name
    std::filesystem::path url;       // the disk image file
    std::int64_t logicalBytes = 0;   // the file's length; 0 when the file system gives none
    std::int64_t allocatedBytes = 0; // total allocated on disk; 0 when the file system gives none

    const std::string& id() const { return url.native(); }

    bool operator==(const VMDisk&) const = default;
};

} // namespace WrenbaseDirect

template <> struct std::hash<WrenbaseDirect::VMDisk> {
    std::size_t operator()(const WrenbaseDirect::VMDisk& disk) const noexcept;
};
