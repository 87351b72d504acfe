/*
 * Stateless tests on one candidate's kind, cost, preselection, refusal and moved folder;
 * deletesForGood builds on goesOnlyToTrash and isDeletedAtOnce to settle how the item goes.
 */
#include "Wrenbase/Removal/RemovalChoice.h"

#include <algorithm>

namespace Wrenbase {

bool RemovalChoice::autopilotTakes(const CleanupCandidate& candidate, const std::set<CleanupKind>& kinds) {
    return kinds.contains(candidate.kind) && candidate.preselected &&
           candidate.cost != RebuildCost::recreatable;
}

bool RemovalChoice::quickCleanTakes(const CleanupCandidate& candidate) {
    return candidate.preselected &&
           (candidate.kind == CleanupKind::appCaches || candidate.kind == CleanupKind::logs);
}

bool RemovalChoice::groupTickTakes(const CleanupCandidate& candidate) {
    // Preselection isn't asked for here, so a group tick can take items that Autopilot and the
    // quick clean leave.
    return !candidate.refusal && !candidate.movedBy;
}

bool RemovalChoice::isDeletedAtOnce(const CleanupCandidate& candidate) {
    return std::find(deleteAtOnceKinds.begin(), deleteAtOnceKinds.end(), candidate.kind) !=
               deleteAtOnceKinds.end() &&
           candidate.cost != RebuildCost::recreatable;
}

bool RemovalChoice::goesOnlyToTrash(const CleanupCandidate& candidate) {
    return candidate.movedBy.has_value();
}

bool RemovalChoice::deletesForGood(const CleanupCandidate& candidate, bool fullMode, bool allToTrash) {
    // Both Trash conditions win over fullMode: a log with movedBy set gives false even in full
    // mode.
    return !allToTrash && !goesOnlyToTrash(candidate) && (fullMode || isDeletedAtOnce(candidate));
}

} // namespace Wrenbase
