#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Platform {

// The data folders of the desktop, most important first: $XDG_DATA_HOME (else "$HOME/.local/share"), then
// each absolute entry of $XDG_DATA_DIRS (else "/usr/local/share" and "/usr/share").
std::vector<std::filesystem::path> desktopDataFolders();

// The applications the desktop knows by a reverse-domain identifier: the desktop entries named identifier +
// ".desktop" (letter case ignored, as bundle identifiers are matched) in the "applications" folder of each
// data folder, in folder order. Empty for an identifier that could not name a file (empty, "." or "..",
// holding "/" or a zero byte) and where no folder can be listed.
std::vector<std::filesystem::path> applicationURLs(const std::string& identifier,
                                                   const std::vector<std::filesystem::path>& dataFolders);

} // namespace Platform
