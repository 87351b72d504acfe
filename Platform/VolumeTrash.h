#pragma once

#include <filesystem>
#include <optional>
#include <string>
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

// A Trash folder found on a volume, and why it is left alone when it is.
struct VolumeTrashFolder {
    std::filesystem::path files;        // its "files" folder
    std::optional<std::string> refusal; // absent: the user's own, to be measured and emptied

    bool operator==(const VolumeTrashFolder&) const = default;
};

// The Trash folders on `volumes` named for `uid`, each examined as openTrash opens it:
// "$topdir/.Trash/$uid/files" under a real, sticky "$topdir/.Trash", then "$topdir/.Trash-$uid/files". The
// Trash folder must be a real folder owned by the user in which nobody else may write, every folder on the
// way a real folder on the volume's own file system and no mount point (a bind mount included). A folder
// reached twice (a volume mounted at two places) is given once; a missing one is not given.
std::vector<VolumeTrashFolder> examineVolumeTrashFolders(const std::vector<std::filesystem::path>& volumes,
                                                         uid_t uid);

// The "files" folders of the Trash folders examineVolumeTrashFolders accepts.
std::vector<std::filesystem::path> volumeTrashFolders(const std::vector<std::filesystem::path>& volumes,
                                                      uid_t uid);

// The volumes whose Trash folders belong to the user of `home`: every writable volume when `home` is the
// user's own home; none for another home (a test's).
std::vector<std::filesystem::path> trashVolumes(const std::filesystem::path& home);

// Why the user's Trash folders that are left alone are: the home Trash of `home` when openTrash refuses it,
// then those of `volumes` (trashVolumes when not given). One text each.
std::vector<std::string> refusedTrashFolders(const std::filesystem::path& home);
std::vector<std::string> refusedTrashFolders(const std::filesystem::path& home,
                                             const std::vector<std::filesystem::path>& volumes);

// The "files" folders of every Trash the user of `home` has, the one list that emptying and measuring act on:
// the home Trash (trashFolder) unless openTrash refuses it, then those of `volumes` (trashVolumes when not
// given) that examineVolumeTrashFolders accepts, each once. A volume's Trash that is the home Trash itself is
// not given again.
std::vector<std::filesystem::path> allTrashFolders(const std::filesystem::path& home);
std::vector<std::filesystem::path> allTrashFolders(const std::filesystem::path& home,
                                                   const std::vector<std::filesystem::path>& volumes);

} // namespace Platform
