#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// The one reader of where the user's folders are: the per-user base folders of the desktop (cache, settings,
// state, data), the shared data folders and the temporary folders. The variables that move the base folders
// ($XDG_CACHE_HOME, $XDG_CONFIG_HOME, $XDG_STATE_HOME, $XDG_DATA_HOME) count only when `home` is the user's
// own home and they hold an absolute path: another home (a test's, another user's) keeps its default folders.
// The user's own home comes from the user database (Platform::userHome), never from $HOME first.
namespace Platform {

// Whether `home` is the user's own home, also when reached through another spelling or a link.
bool isUserHome(const std::filesystem::path& home);

// $XDG_CACHE_HOME, else home/.cache.
std::filesystem::path cacheFolder(const std::filesystem::path& home);
// $XDG_CONFIG_HOME, else home/.config.
std::filesystem::path configFolder(const std::filesystem::path& home);
// $XDG_STATE_HOME, else home/.local/state.
std::filesystem::path stateFolder(const std::filesystem::path& home);
// $XDG_DATA_HOME, else home/.local/share.
std::filesystem::path dataFolder(const std::filesystem::path& home);

// The user's own folders as the desktop names them (in `configFolder(home)/user-dirs.dirs`: "Vidéos",
// "Bilder"), each else its English name in `home`. A line naming the home itself (the desktop's way of
// switching a folder off), a folder outside the home, a relative path or a malformed line gives the English
// name.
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

// Each absolute entry of $XDG_DATA_DIRS, else "/usr/local/share" and "/usr/share".
std::vector<std::filesystem::path> dataDirectories();

// The user's temporary folder: $TMPDIR when it holds an absolute path (standardised), else absent.
std::optional<std::filesystem::path> temporaryFolder();

// The temporary folders every user of the computer shares.
inline constexpr std::array<std::string_view, 2> sharedTemporaryFolders = {"/tmp", "/var/tmp"};

// Whether `folder` is one of sharedTemporaryFolders (exact path once standardised).
bool isSharedTemporaryFolder(const std::filesystem::path& folder);

} // namespace Platform
