#pragma once

#include "Wrenbase/Scan/CleanupCandidate.h"

namespace Spacewren {

class AppModel;

// "Always keep" on a candidate row: puts the item on the keep list, through the model.
void keepCandidateAction(AppModel& model, const Wrenbase::CleanupCandidate& candidate);

} // namespace Spacewren
