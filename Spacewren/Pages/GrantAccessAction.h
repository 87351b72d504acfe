#pragma once

namespace Spacewren {

class AppModel;

// The action behind every "allow access" button of the pages: opens the Full Disk Access list of the system
// settings, then shows the onboarding reduced to its access step. Starts no scan and no reload.
void grantAccessAction(AppModel& model);

} // namespace Spacewren
