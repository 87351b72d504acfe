#pragma once

#include "Spacewren/Services/CandidateRemoving.h"

#include "Wrenbase/Scan/CleanupCandidate.h"

#include <QFuture>

#include <vector>

namespace Spacewren {

class AppModel;

// The main button of the candidate and large-file pages: removes the ticked candidates through the model's
// one removal road, with the setting's cleaning mode and the cleanup report.
QFuture<RemovalOutcome> removeSelectionAction(AppModel& model,
                                              const std::vector<Wrenbase::CleanupCandidate>& candidates);

} // namespace Spacewren
