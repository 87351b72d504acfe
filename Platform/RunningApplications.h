#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Platform {

// One application running in the user's login: a process whose executable lies inside an "*.app" bundle.
struct RunningApplication {
    pid_t processIdentifier = 0;
    std::filesystem::path bundleURL;             // the innermost "*.app" folder around the executable
    std::optional<std::string> bundleIdentifier; // CFBundleIdentifier of its Contents/Info.plist

    bool operator==(const RunningApplication&) const = default;
};

// The current user's running applications, in process-table order; empty when the table cannot be read.
// `table` is the process table's folder (/proc) or a stand-in of the same shape.
std::vector<RunningApplication> runningApplications(const std::filesystem::path& table = "/proc");

} // namespace Platform
