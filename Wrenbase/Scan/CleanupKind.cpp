/*
 * Translates cleanup kinds to their raw texts and back. cleanupKindFromRaw has no table of its own
 * but tries toRaw on each listed kind, so the two directions cannot drift apart.
 */
#include "Wrenbase/Scan/CleanupKind.h"

namespace Wrenbase {

std::string_view toRaw(CleanupKind kind) {
    switch (kind) {
    case CleanupKind::appCaches:
        return "appCaches";
    case CleanupKind::logs:
        return "logs";
    case CleanupKind::tempFiles:
        return "tempFiles";
    case CleanupKind::developerJunk:
        return "developerJunk";
    case CleanupKind::aiModels:
        return "aiModels";
    case CleanupKind::installers:
        return "installers";
    case CleanupKind::appLeftovers:
        return "appLeftovers";
    case CleanupKind::largeFiles:
        return "largeFiles";
    case CleanupKind::trash:
        return "trash";
    case CleanupKind::duplicates:
        return "duplicates";
    case CleanupKind::deviceBackup:
        return "deviceBackup";
    }
    // Only a value outside the enumerators gets here and yields an empty text.
    return {};
}

// Needs an exact match; a text that fits no kind gives an absent value.
std::optional<CleanupKind> cleanupKindFromRaw(std::string_view raw) {
    for (CleanupKind kind : allCleanupKinds) {
        if (toRaw(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace Wrenbase
