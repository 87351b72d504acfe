#pragma once

#include "Wrenbase/HashCombine.h"
#include "Wrenbase/Scan/CleanupKind.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Wrenbase {

// One protection rule: folders the system never removes anything from.
struct Protection {
    // The groups the settings page lists the rules under, in its order.
    enum class Group {
        system,
        personal,
        aiTools,
        developer,
        browsers,
    };

    std::string id; // stable, unique in the table; what the settings store for a switched-off rule
    Group group = Group::system;
    std::string title;  // localized
    std::string detail; // localized
    // Patterns in order: an absolute path, "~/…" under the home folder or "~" itself; the last component may
    // end in "*" for every item at that depth whose name begins with the text before it.
    std::vector<std::string> paths;
    bool locked = false;                // always in force
    bool allowsOwnedFiles = false;      // a direct child named after its owning app may still go
    std::set<CleanupKind> allowedKinds; // these kinds may go when at least two levels inside
    // Linux: what the uninstaller or the leftovers give to one program may still go from the folders where
    // programs keep their own items inside these folders, when it is named after that program.
    bool allowsOwnedPrograms = false;

    bool operator==(const Protection&) const = default;
};

inline constexpr std::array<Protection::Group, 5> allProtectionGroups = {
    Protection::Group::system, Protection::Group::personal, Protection::Group::aiTools,
    Protection::Group::developer, Protection::Group::browsers};

std::string_view toRaw(Protection::Group group);
std::optional<Protection::Group> protectionGroupFromRaw(std::string_view raw);

// The group's title in the current locale.
std::string title(Protection::Group group);

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::Protection::Group> {
    std::size_t operator()(Wrenbase::Protection::Group group) const noexcept {
        return std::hash<std::string_view>{}(Wrenbase::toRaw(group));
    }
};

template <> struct std::hash<Wrenbase::Protection> {
    std::size_t operator()(const Wrenbase::Protection& rule) const noexcept {
        std::size_t seed = 0;
        Wrenbase::hashValue(seed, rule.id);
        Wrenbase::hashValue(seed, rule.group);
        Wrenbase::hashValue(seed, rule.title);
        Wrenbase::hashValue(seed, rule.detail);
        for (const auto& path : rule.paths) {
            Wrenbase::hashValue(seed, path);
        }
        Wrenbase::hashValue(seed, rule.paths.size());
        Wrenbase::hashValue(seed, rule.locked);
        Wrenbase::hashValue(seed, rule.allowsOwnedFiles);
        for (auto kind : rule.allowedKinds) {
            Wrenbase::hashValue(seed, kind);
        }
        Wrenbase::hashValue(seed, rule.allowedKinds.size());
        Wrenbase::hashValue(seed, rule.allowsOwnedPrograms);
        return seed;
    }
};
