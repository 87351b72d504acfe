#pragma once

#include "Wrenbase/Date.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace WrenbaseDirect {

// One installed application.
struct InstalledApp {
    std::string bundleID;      // from Info.plist, as written (case kept)
    std::string name;          // display name
    std::filesystem::path url; // the ".app" bundle folder
    std::int64_t bytes = 0;    // allocated size of the bundle; 0 when not measured or measuring failed
    // Content access date of the bundle folder; absent when it cannot be read.
    std::optional<Wrenbase::Date> lastUsed = std::nullopt;
    bool isApple = false; // the identifier begins with "com.apple."
    // Linux: removed for good by its own tool (a user's Flatpak) rather than moved to the Trash.
    bool removedForGood = false;
    // Linux: its desktop entry's Icon=, an absolute file or a name in the icon theme; empty without one.
    std::string icon = {};

    const std::string& id() const { return url.native(); }

    bool operator==(const InstalledApp&) const = default;
};

} // namespace WrenbaseDirect

template <> struct std::hash<WrenbaseDirect::InstalledApp> {
    std::size_t operator()(const WrenbaseDirect::InstalledApp& app) const noexcept;
};
