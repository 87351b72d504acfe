#pragma once

#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/CleanupKind.h"

#include <array>
#include <set>

namespace Wrenbase {

// What is taken without the user ticking it item by item, and how each item goes: the one rule that
// Autopilot, the tray's quick clean, a group's tick and every removal follow. None takes what its finder did
// not preselect (what a folder moved by a variable holds never is: CleanupCandidate::setMovedBy), and such an
// item only ever goes to the Trash.
struct RemovalChoice {
    // Kinds deleted at once even in safe mode.
    static constexpr std::array<CleanupKind, 3> deleteAtOnceKinds = {
        CleanupKind::appCaches, CleanupKind::logs, CleanupKind::developerJunk};

    // Whether Autopilot takes the item (once it is idle) when it may take `kinds`: preselected, and not what
    // only the user can recreate.
    static bool autopilotTakes(const CleanupCandidate& candidate, const std::set<CleanupKind>& kinds);
    // Whether the quick clean takes it: a preselected app cache or log.
    static bool quickCleanTakes(const CleanupCandidate& candidate);
    // Whether ticking its whole group ticks it: neither always refused nor found in a moved folder.
    static bool groupTickTakes(const CleanupCandidate& candidate);

    // Whether it is deleted at once in safe mode and needs no question in full mode. What only the user can
    // recreate (a stale worktree with its ignored files) never is.
    static bool isDeletedAtOnce(const CleanupCandidate& candidate);
    // Whether it goes to the Trash in every mode: what was found in a folder that a variable moved away from
    // its default place is never deleted at once.
    static bool goesOnlyToTrash(const CleanupCandidate& candidate);
    // Whether a removal deletes it for good rather than moving it to the Trash: in full mode, or when its
    // kind is deleted at once, unless the whole removal goes to the Trash or the item only ever does.
    static bool deletesForGood(const CleanupCandidate& candidate, bool fullMode, bool allToTrash);
};

} // namespace Wrenbase
