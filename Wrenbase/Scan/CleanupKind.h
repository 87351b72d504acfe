/*
 * Defines the kinds of cleanup item, the list used to go through them, their conversion to and
 * from raw text, and a hash for unordered containers. The enum, the list and the switch behind
 * toRaw have to be extended together.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Wrenbase {

enum class CleanupKind {
    appCaches,
    logs,
    tempFiles,
    developerJunk,
    aiModels,
    installers,
    appLeftovers,
    largeFiles,
    trash,
    duplicates,
    deviceBackup,
};

// A new kind needs an entry here and a higher count; cleanupKindFromRaw finds only what is listed.
inline constexpr std::array<CleanupKind, 11> allCleanupKinds = {
    CleanupKind::appCaches, CleanupKind::logs,       CleanupKind::tempFiles,    CleanupKind::developerJunk,
    CleanupKind::aiModels,  CleanupKind::installers, CleanupKind::appLeftovers, CleanupKind::largeFiles,
    CleanupKind::trash,     CleanupKind::duplicates, CleanupKind::deviceBackup,
};

std::string_view toRaw(CleanupKind kind);
std::optional<CleanupKind> cleanupKindFromRaw(std::string_view raw);

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::CleanupKind> {
    std::size_t operator()(Wrenbase::CleanupKind kind) const noexcept {
        // Hashes the raw text, so equal kinds hash alike and renaming a text changes the hash.
        return std::hash<std::string_view>{}(Wrenbase::toRaw(kind));
    }
};
