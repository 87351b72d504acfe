#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace WrenbaseDirect {

// What the system data is made of.
struct SystemDataReport {
    // A virtual-machine or emulator folder.
    struct VirtualMachine {
        std::string name;          // the tool's name
        std::filesystem::path url; // the measured folder
        std::int64_t bytes = 0;    // allocated bytes of the folder

        const std::string& id() const { return url.native(); }

        bool operator==(const VirtualMachine&) const = default;
    };

    // A Preboot volume larger than this holds a downloaded system update waiting to be installed.
    static constexpr std::int64_t prebootUpdateThreshold = 10'000'000'000;

    std::optional<std::int64_t> swapBytes;       // absent when the system query fails
    std::optional<std::int64_t> prebootBytes;    // absent when it cannot be read
    std::vector<std::string> snapshots;          // full names of the local snapshots, in the utility's order
    std::int64_t simulatorRuntimeBytes = 0;      // 0 when the simulator tool is missing
    std::int64_t bootedSimulators = 0;           // 0 when the simulator tool is missing
    std::vector<VirtualMachine> virtualMachines; // folders over 500,000,000 bytes, largest first
    std::optional<std::int64_t> purgeableBytes;  // never below 0; absent when a capacity cannot be read

    bool operator==(const SystemDataReport&) const = default;
};

} // namespace WrenbaseDirect
