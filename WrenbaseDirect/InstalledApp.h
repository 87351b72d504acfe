#pragma once

#include "Wrenbase/Date.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace WrenbaseDirect {

// One installed application. A bundle's record is filled from its Info.plist; a program of the desktop's
// sources (AppImageSource, FlatpakSource, DesktopEntrySource) fills the same fields as said for each.
struct InstalledApp {
    // Bundle: CFBundleIdentifier, as written (case kept). Flatpak: its application ID. Desktop entry: the
    // entry's desktop ID (file name without ".desktop"). AppImage: the ID of the desktop entry that starts
    // it, else one made from its name (Platform::identifierFromName).
    std::string bundleID;
    // Display name. Bundle: CFBundleName, else the bundle's name without ".app". Flatpak and desktop entry:
    // the entry's Name= in the user's language (a Flatpak without an entry: the tool's name). AppImage: its
    // entry's Name=, else its file name without version and architecture.
    std::string name;
    // Bundle: the ".app" folder. Flatpak: its deployment folder (the user's "flatpak/app/ID", or the system
    // Flatpak folder's). Desktop entry: its program with links resolved (the entry file when it names none).
    // AppImage: the AppImage file.
    std::filesystem::path url;
    std::int64_t bytes = 0; // allocated size of `url`; 0 when not measured or measuring failed
    // Content access date of `url` (a Flatpak: of its data folder ".var/app/ID" first); absent when it cannot
    // be read.
    std::optional<Wrenbase::Date> lastUsed = std::nullopt;
    bool isApple = false; // the identifier begins with "com.apple." (a bundle only)
    // Removed for good by its own tool (a user's Flatpak) rather than moved to the Trash.
    bool removedForGood = false;
    // A desktop program's entry Icon=, an absolute file or a name in the icon theme; empty without one (and
    // for a bundle).
    std::string icon = {};

    const std::string& id() const { return url.native(); }

    bool operator==(const InstalledApp&) const = default;
};

} // namespace WrenbaseDirect

template <> struct std::hash<WrenbaseDirect::InstalledApp> {
    std::size_t operator()(const WrenbaseDirect::InstalledApp& app) const noexcept;
};
