#pragma once

#include "Wrenbase/Scan/Category.h"
#include "Wrenbase/Scan/CleanupKind.h"
#include "Wrenbase/Scan/Distribution.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace Spacewren {

// The pages of the main window, in the order of the "Go" menu. The raw value (also the identifier) is the
// case's name. What each section is (raw value, title, symbol, subtitle, accent, editions) is one row of the
// table in AppSection.cpp.
enum class AppSection {
    overview,
    autopilot,
    junk,
    trash,
    largeFiles,
    duplicates,
    folders,
    installers,
    developer,
    simulators,
    cloud,
    systemData,
    uninstaller,
    leftovers,
    history,
    settings,
};

inline constexpr std::array<AppSection, 16> allAppSections = {
    AppSection::overview,    AppSection::autopilot,  AppSection::junk,    AppSection::trash,
    AppSection::largeFiles,  AppSection::duplicates, AppSection::folders, AppSection::installers,
    AppSection::developer,   AppSection::simulators, AppSection::cloud,   AppSection::systemData,
    AppSection::uninstaller, AppSection::leftovers,  AppSection::history, AppSection::settings,
};

std::string_view toRaw(AppSection section);
// The case whose raw value is exactly `raw` (letter case counts).
std::optional<AppSection> appSectionFromRaw(std::string_view raw);

// The title and the one-sentence subtitle of the page, in the current locale.
QString title(AppSection section);
QString subtitle(AppSection section);
// The name of the symbol shown beside the title (not localised).
std::string_view icon(AppSection section);
// The section's accent as 0xRRGGBB: its scaffold, sidebar row, overview tile, menu-bar row and accent
// buttons.
std::uint32_t sectionHex(AppSection section);

// The kinds of cleanup candidates the page lists. Empty for the Trash page, which shows the Trash itself.
std::set<Wrenbase::CleanupKind> kinds(AppSection section);
// The page a cleanup candidate of this kind belongs to.
AppSection section(Wrenbase::CleanupKind kind);

// The sections an edition offers, in the order of `allAppSections`.
std::vector<AppSection> sections(Wrenbase::Distribution distribution);
// The page the overview opens for a disk-usage category; none where the edition has no such page.
std::optional<AppSection> forCategory(Wrenbase::Category category, Wrenbase::Distribution distribution);

inline std::size_t qHash(AppSection section, std::size_t seed = 0) noexcept {
    return seed ^ static_cast<std::size_t>(section);
}

} // namespace Spacewren

template <> struct std::hash<Spacewren::AppSection> {
    std::size_t operator()(Spacewren::AppSection section) const noexcept {
        return std::hash<int>{}(static_cast<int>(section));
    }
};
