#include "Spacewren/Model/AppModel.h"

namespace Spacewren {

// Stand-ins until the monitors, the suggestion, the health checks and Autopilot are built: each does nothing.
void AppModel::evaluateSpace() {}
void AppModel::refreshSuggestion() {}
void AppModel::refreshHealth() {}
void AppModel::runAutopilot() {}

} // namespace Spacewren
