#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace Spacewren {

// The name of the volume holding "/", read once per process: the file-system label of the root mount, or
// "Macintosh HD" when it has none or cannot be read.
QString rootVolumeName();

// The label of the file system mounted at "/", from a mountinfo table and a folder of by-label device links
// (the system's are "/proc/self/mountinfo" and "/dev/disk/by-label"); none when no link names its device.
std::optional<std::string> rootVolumeLabel(const std::filesystem::path& mountinfo,
                                           const std::filesystem::path& byLabel);

} // namespace Spacewren
