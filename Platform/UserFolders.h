#pragma once

#include <filesystem>

// The per-user base folders of the desktop (cache, settings, state, data) for a home folder. The variables
// that move them ($XDG_CACHE_HOME, $XDG_CONFIG_HOME, $XDG_STATE_HOME, $XDG_DATA_HOME) count only when `home`
// is the user's own home and they hold an absolute path: another home (a test's, another user's) keeps its
// default folders.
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

} // namespace Platform
