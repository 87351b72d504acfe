/*
 * Removes the given candidates through the model's removeCandidates with fixed arguments and hands
 * its future back to the caller.
 */
#include "Spacewren/Pages/RemoveSelectionAction.h"

#include "Spacewren/Model/AppModel.h"

namespace Spacewren {

QFuture<RemovalOutcome> removeSelectionAction(AppModel& model,
                                              const std::vector<Wrenbase::CleanupCandidate>& candidates) {
    return model.removeCandidates(candidates, QString(), std::nullopt, false, true);
}

} // namespace Spacewren
