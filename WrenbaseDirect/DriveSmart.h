#pragma once

#include <optional>
#include <string>
#include <vector>

namespace WrenbaseDirect {

// The SMART values the system's disk service (UDisks2) reports for one drive. Each is absent when the
// service does not report it, or has not read it yet.
struct DriveSmart {
    // ATA drives.
    std::optional<bool> supported;
    std::optional<bool> enabled;
    std::optional<bool> failing;
    // NVMe drives: the controller's critical warnings, empty when it has none.
    std::optional<std::vector<std::string>> criticalWarnings;

    bool operator==(const DriveSmart&) const = default;
};

} // namespace WrenbaseDirect
