/*
 * Hands the candidate straight to the model, adding no check of its own.
 */
#include "Spacewren/Pages/KeepCandidateAction.h"

#include "Spacewren/Model/AppModel.h"

namespace Spacewren {

void keepCandidateAction(AppModel& model, const Wrenbase::CleanupCandidate& candidate) {
    model.alwaysKeep(candidate);
}

} // namespace Spacewren
