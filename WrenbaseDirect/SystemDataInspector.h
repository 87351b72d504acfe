#pragma once

#include "Platform/VolumeCapacity.h"
#include "Wrenbase/Scan/FileScanner.h"
#include "WrenbaseDirect/Simulators.h"
#include "WrenbaseDirect/SystemDataReport.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace WrenbaseDirect {

// Measures what the system keeps for itself: swap, the Preboot volume, local snapshots, purgeable space,
// simulator runtimes and virtual-machine folders. Each piece fails on its own; the report always comes back.
struct SystemDataInspector {
    // Where the tools and the system figures are; tests point them at fakes.
    struct Sources {
        std::string diskutil = "/usr/sbin/diskutil";
        std::string tmutil = "/usr/bin/tmutil";
        std::filesystem::path meminfo = "/proc/meminfo";
        std::filesystem::path volume = "/";
        Simulators simulators;
    };

    std::filesystem::path home; // the virtual-machine folders are looked for under it
    Wrenbase::FileScanner scanner;
    Sources sources;

    // Every piece measured again; blocks while the tools run (they run side by side).
    SystemDataReport inspect() const;

    // Deletes the local snapshots of the given names, one date at a time; how many the utility deleted.
    static int deleteSnapshots(const std::vector<std::string>& names,
                               const std::string& tmutil = "/usr/bin/tmutil");

    static std::optional<std::int64_t> swapUsedBytes(const std::filesystem::path& meminfo = "/proc/meminfo");
    static std::optional<std::int64_t> prebootBytes(const std::string& diskutil = "/usr/sbin/diskutil");
    static std::vector<std::string> localSnapshots(const std::string& tmutil = "/usr/bin/tmutil");
    static std::optional<std::int64_t> purgeableBytes(const std::filesystem::path& volume = "/");
    // Capacity for important use minus plain available capacity, never below 0.
    static std::optional<std::int64_t> purgeableBytes(const Platform::VolumeCapacity& capacity);
    // The date part of "com.apple.TimeMachine.<date>.<kind>"; absent for any other shape.
    static std::optional<std::string> snapshotDate(const std::string& name);
    // The virtual-machine folder table: name and path under the home folder.
    static std::vector<std::pair<std::string, std::string>> vmLocations();
    // The table's folders over 500,000,000 bytes, largest first, measured in one pass.
    std::vector<SystemDataReport::VirtualMachine> measureVirtualMachines() const;
};

} // namespace WrenbaseDirect
