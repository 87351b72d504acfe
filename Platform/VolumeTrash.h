#pragma once

#include <filesystem>
#include <sys/types.h>
#include <vector>

// The Trash folders that other volumes keep for a user, as the freedesktop.org Trash lays them out: an
// administrator's shared "$topdir/.Trash" (a real folder with the sticky bit) holding "$uid", and the user's
// own "$topdir/.Trash-$uid".
namespace Platform {

// The mount points of the writable volumes in a mountinfo table (the system's is "/proc/self/mountinfo"),
// in table order, each once; the kernel's own file systems (proc, sysfs, cgroup and the like) and automount
// points are left out. Empty when the table cannot be read.
std::vector<std::filesystem::path>
writableVolumes(const std::filesystem::path& mountinfo = "/proc/self/mountinfo");

// The "files" folders of the Trash folders on `volumes` that belong to `uid`: "$topdir/.Trash/$uid/files"
// where "$topdir/.Trash" is a real folder (no link) with the sticky bit, then "$topdir/.Trash-$uid/files".
// Each folder on the way must be a real folder on the volume's own file system; a folder reached twice (a
// volume mounted at two places) is given once.
std::vector<std::filesystem::path> volumeTrashFolders(const std::vector<std::filesystem::path>& volumes,
                                                      uid_t uid);

// The "files" folders of every Trash the user of `home` has: the home Trash (trashFolder), then, when `home`
// is the user's own home, those of every writable volume. Another home (a test's) has only its home Trash.
std::vector<std::filesystem::path> allTrashFolders(const std::filesystem::path& home);

} // namespace Platform
