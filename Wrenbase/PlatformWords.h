#pragma once

#include <string>

namespace Wrenbase {

// The texts are written in the words of the system they were first made for. On this one a text that names
// that system's facility names ours instead: "Mac" becomes "computer", "Finder" "the file manager" ("File
// Manager" in a button's "Show in Finder"), "System Settings" "Settings", a "⌘" shortcut its "Ctrl+" text,
// "menu bar" "tray", "keychain" "keyring", "APFS clone" "file clone", "Spotlight" "the search index", and
// "macOS" as the running system "the system".
// Names of what exists only there (iCloud, Time Machine, simulators, the system's own updates) stay. UTF-8
// in and out; every other byte is kept.
std::string platformWords(std::string text);

} // namespace Wrenbase
