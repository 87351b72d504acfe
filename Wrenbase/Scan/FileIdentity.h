#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Wrenbase {

// A file's identity across every volume, so that a file with several links, or one reached twice, is taken
// once: inode numbers repeat between file systems.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::FileIdentity> {
    std::size_t operator()(const Wrenbase::FileIdentity& identity) const noexcept;
};
