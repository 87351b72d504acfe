#pragma once

#include "Platform/DesktopEntry.h"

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

// The current user's processes that run a program of the desktop, in process-table order: a Flatpak instance
// (its "/.flatpak-info" names the application), an executable that a desktop entry of `entries` starts, an
// AppImage (the image file itself, or the image its APPIMAGE names inside the image's mount) or a snap (an
// executable in "/snap/<name>/", or SNAP_NAME). `bundleIdentifier` is the entry's desktop ID; without an
// entry a Flatpak's own ID, an AppImage's program name made an identifier (Platform::appImageIdentifier), and
// for a snap always "<name>_<name>", the ID of its exported entry. `bundleURL` is the entry's file (empty
// without one). Shells, interpreters and launchers that entries merely pass a program to identify nothing.
std::vector<RunningApplication> runningDesktopPrograms(const std::vector<DesktopEntry>& entries,
                                                       const std::vector<std::filesystem::path>& pathFolders,
                                                       const std::filesystem::path& table = "/proc");

} // namespace Platform
