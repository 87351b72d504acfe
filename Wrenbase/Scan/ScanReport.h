#pragma once

#include "Wrenbase/Date.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace Wrenbase {

// The result of one file-scanner pass. Paths in `tracked`, `newest` and `folders` are built from each root's
// real path, except the `folders` entry of a root itself, which is keyed by the root's path as given.
struct ScanReport {
    std::map<std::filesystem::path, std::int64_t> sizes;   // per root as given: its counted bytes
    std::unordered_map<std::string, std::int64_t> tracked; // per tracked path met: what removing it frees
    std::unordered_map<std::string, Date> newest;          // per tracked path met: newest modification found
    std::map<std::filesystem::path, std::int64_t> largeFiles;
    std::int64_t deniedDirectories = 0; // folders below the roots the system refused to list
    std::set<std::filesystem::path> unreadableRoots;
    std::unordered_map<std::string, std::int64_t> folders; // folder sizes down to the pass's folder depth

    // Adds the other report's tracked, newest, large-file and folder entries that this one lacks; keeps this
    // one's value where both have a key. Sizes, denied count and unreadable roots stay as they are.
    void merge(const ScanReport& other);
};

} // namespace Wrenbase
