#pragma once

#include "WrenbaseDirect/VMDisk.h"

#include <filesystem>
#include <vector>

namespace WrenbaseDirect {

// The one-file disk images of container and virtual-machine tools under a home folder, with their logical
// and allocated sizes. Reads metadata only; nothing is opened or removed.
struct VMDisks {
    std::filesystem::path home;

    // The images that exist, largest allocated size first (equal sizes: table order, then Lima's listing).
    std::vector<VMDisk> find() const;
};

} // namespace WrenbaseDirect
