#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// One application as the desktop's menus know it: a desktop entry file found in the "applications" folder of
// a data folder.
struct DesktopEntry {
    std::string id;             // the desktop-file ID without ".desktop" (subfolders joined with "-")
    std::filesystem::path file; // where the entry was found
    std::string type;           // "Application", "Link" …
    std::string name;           // Name=, in the user's language where the entry has it
    std::string exec;           // Exec=, as written
    std::string tryExec;        // TryExec=
    std::string icon;           // Icon=
    std::string flatpak;        // X-Flatpak=: the Flatpak the entry starts
    bool noDisplay = false;
    bool hidden = false;          // deleted by the user: the ID counts as not installed
    bool dbusActivatable = false; // DBusActivatable=: started over the session bus, Exec= may be missing

    // The arguments of Exec= with its quoting undone and field codes (%f, %u …) left out.
    std::vector<std::string> arguments() const;
    // The program Exec= starts: its first argument, after an "env" with its options and assignments (as env
    // reads them: "-u NAME", "--chdir DIR", "-S 'prog args'"); a bare name is looked for in `pathFolders`.
    // Absent when there is none or it cannot be found.
    std::optional<std::filesystem::path> program(const std::vector<std::filesystem::path>& pathFolders) const;
    // Whether the entry names a program that is installed, as the desktop decides before showing it: it has
    // Exec= (or is DBusActivatable), and its TryExec= program, when named, is an executable file (a bare
    // name looked for in `pathFolders`).
    bool namesInstalledProgram(const std::vector<std::filesystem::path>& pathFolders) const;

    // Reads one entry file (a symbolic link is followed); absent when it is not a readable desktop entry with
    // a [Desktop Entry] group holding Type= and Name=.
    static std::optional<DesktopEntry> read(const std::filesystem::path& file, std::string id,
                                            const std::vector<std::string>& languages);

    bool operator==(const DesktopEntry&) const = default;
};

// The user's languages for localized keys, most specific first, from LC_ALL, LC_MESSAGES and LANG
// ("de_CH.UTF-8@euro" gives "de_CH@euro", "de_CH", "de@euro", "de").
std::vector<std::string> userLanguages();
std::vector<std::string> localeKeys(std::string_view locale);

// The data folders whose "applications" folder lists the desktop's programs, most important first: the
// user's ($XDG_DATA_HOME when `home` is the real home and the variable is set, else home + ".local/share"),
// then $XDG_DATA_DIRS (else "/usr/local/share", "/usr/share"), then the Flatpak exports (the user's and the
// system's) and the Snap folder when $XDG_DATA_DIRS does not list them already.
std::vector<std::filesystem::path> applicationDataFolders(const std::filesystem::path& home);
// The folders of $PATH that are absolute.
std::vector<std::filesystem::path> executableSearchFolders();

// Every desktop entry of the data folders' "applications" folders (subfolders up to three deep), one per
// ID: the first folder holding an ID decides, even when that entry is Hidden or broken (an unreadable one
// hides the ID without being listed). Sorted by ID.
std::vector<DesktopEntry> desktopEntries(const std::vector<std::filesystem::path>& dataFolders,
                                         const std::vector<std::string>& languages);

// The IDs of every desktop entry file in the data folders, readable or not, Hidden or not.
std::vector<std::string> desktopEntryIDs(const std::vector<std::filesystem::path>& dataFolders);

} // namespace Platform
