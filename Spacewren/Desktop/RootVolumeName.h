#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace Spacewren {

// The name of the volume holding "/", read once per process: the file-system label of the root mount, else
// the model of the drive holding it, else the computer's host name.
QString rootVolumeName();

// The first of the label, the drive's model and the host name that is there and not blank.
QString volumeName(const std::optional<std::string>& label, const std::optional<std::string>& model,
                   const QString& hostName);

// The model of the drive holding the file system mounted at "/", from a mountinfo table and a sysfs tree
// (the system's are "/proc/self/mountinfo" and "/sys"): a partition's disk, or the disks under a mapped
// device, by device number or else by the device file the table names; none when no model is found.
std::optional<std::string> rootDriveModel(const std::filesystem::path& mountinfo,
                                          const std::filesystem::path& sys);

// The label of the file system mounted at "/", from a mountinfo table and a folder of by-label device links
// (the system's are "/proc/self/mountinfo" and "/dev/disk/by-label"); none when no link names its device.
std::optional<std::string> rootVolumeLabel(const std::filesystem::path& mountinfo,
                                           const std::filesystem::path& byLabel);

} // namespace Spacewren
