#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one reader of where the user's folders are: the per-user base folders of the desktop (cache, settings,
// state, data), the runtime and temporary folders, the shared data folders and the desktop's own folders.
// The variables that move them ($XDG_CACHE_HOME, $XDG_CONFIG_HOME, $XDG_STATE_HOME, $XDG_DATA_HOME,
// $XDG_RUNTIME_DIR, $TMPDIR) and the lines of user-dirs.dirs are outside input: a folder they name counts
// only when `home` is the user's own home (for the base folders) and the folder passes the checks below; any
// other falls back to the default, and the first refusal of each variable is written once to standard error.
// The user's own home comes from the user database (Platform::userHome), never from $HOME first.
//
// A named base, runtime or temporary folder is refused when it is not absolute, holds a control character, is
// the home or a folder above it, is one of the desktop's folders (user-dirs.dirs and the English names) or
// lies in or holds one, or lies in a system folder (systemFolders, outside the home and the shared temporary
// folders). The cache, settings, data, state and runtime folders must also be the user's own and writable by
// no one else (a missing one: its nearest existing parent).
//
// A variable changes where Spacewren looks, never what it removes on its own: a cache, settings, data, state
// or temporary folder that a variable moves away from its default place is searched as before, but what is
// found there is never ticked by itself and never deleted at once (UserFolder::movedBy). That, too, is
// written once to standard error. The user's Trash stays in the data folder in use.
namespace Platform {

// A folder the reader gives, and where it came from.
struct UserFolder {
    std::filesystem::path path;
    // The variable that put it elsewhere than its default place ("XDG_CACHE_HOME"); empty for the default.
    std::string movedBy;

    bool operator==(const UserFolder&) const = default;
};

// Whether `home` is the user's own home, also when reached through another spelling or a link.
bool isUserHome(const std::filesystem::path& home);

// $XDG_CACHE_HOME when it passes the checks, else home/.cache.
std::filesystem::path cacheFolder(const std::filesystem::path& home);
// $XDG_CONFIG_HOME when it passes the checks, else home/.config.
std::filesystem::path configFolder(const std::filesystem::path& home);
// $XDG_STATE_HOME when it passes the checks, else home/.local/state.
std::filesystem::path stateFolder(const std::filesystem::path& home);
// $XDG_DATA_HOME when it passes the checks, else home/.local/share.
std::filesystem::path dataFolder(const std::filesystem::path& home);

// The same folders with where they came from. A named folder that is the default place once standardised (or
// once its links are resolved) counts as the default.
UserFolder cacheFolderInUse(const std::filesystem::path& home);
UserFolder configFolderInUse(const std::filesystem::path& home);
UserFolder stateFolderInUse(const std::filesystem::path& home);
UserFolder dataFolderInUse(const std::filesystem::path& home);

// The default places of the base folders in `home`: home/.cache, home/.config, home/.local/state and
// home/.local/share.
std::filesystem::path defaultCacheFolder(const std::filesystem::path& home);
std::filesystem::path defaultConfigFolder(const std::filesystem::path& home);
std::filesystem::path defaultStateFolder(const std::filesystem::path& home);
std::filesystem::path defaultDataFolder(const std::filesystem::path& home);

// The user's own folders as the desktop names them (in `configFolder(home)/user-dirs.dirs`: "Vidéos",
// "Bilder"), each else its English name in `home`. A line naming the home itself (the desktop's way of
// switching a folder off), a folder outside the home (as written or once its links are resolved), a value
// holding a control character, a relative path or a malformed line gives the English name.
struct DesktopFolders {
    std::filesystem::path desktop;
    std::filesystem::path documents;
    std::filesystem::path download;
    std::filesystem::path music;
    std::filesystem::path pictures;
    std::filesystem::path videos;

    bool operator==(const DesktopFolders&) const = default;
};
DesktopFolders desktopFolders(const std::filesystem::path& home);
// The same from the text of a user-dirs.dirs file.
DesktopFolders desktopFolders(std::string_view contents, const std::filesystem::path& home);

// Each absolute entry of $XDG_DATA_DIRS, else "/usr/local/share" and "/usr/share".
std::vector<std::filesystem::path> dataDirectories();

// The user's temporary folder: $TMPDIR (standardised) when it passes the checks, else absent.
std::optional<std::filesystem::path> temporaryFolder();
// The same with where it came from: its default places are the shared temporary folders, a folder in one of
// them (as pam and login managers make /tmp/user/<uid>) and the user's own /run/user/<uid> or a folder in it,
// as written and once its links are resolved, never a folder in the home. Any other is moved by "TMPDIR".
std::optional<UserFolder> temporaryFolderInUse();

// The user's runtime folder: $XDG_RUNTIME_DIR (standardised) when it passes the checks and exists, else
// absent.
std::optional<std::filesystem::path> runtimeFolder();

// Whether `folder` is a folder (not a link) of the process's real user that no one else may write to.
bool isPrivateFolder(const std::filesystem::path& folder);

// The temporary folders every user of the computer shares.
inline constexpr std::array<std::string_view, 2> sharedTemporaryFolders = {"/tmp", "/var/tmp"};

// Whether `folder` is one of sharedTemporaryFolders (exact path once standardised).
bool isSharedTemporaryFolder(const std::filesystem::path& folder);

// The folders of the system: no folder in one of them is a user's base, runtime or temporary folder, except
// the shared temporary folders and the user's own /run/user/<uid>.
inline constexpr std::array<std::string_view, 21> systemFolders = {
    "/bin", "/boot", "/dev",  "/etc", "/home", "/lib",  "/lib32", "/lib64", "/libx32", "/media", "/mnt",
    "/opt", "/proc", "/root", "/run", "/sbin", "/snap", "/srv",   "/sys",   "/usr",    "/var",
};

// Whether `folder` (standardised) is one of systemFolders or lies in one, outside the exceptions above. The
// home and what lies in it never are.
bool isSystemFolder(const std::filesystem::path& folder, const std::filesystem::path& home);

} // namespace Platform
