#pragma once

namespace Spacewren {

// Opens the Automation list (true) or the Full Disk Access list (false) of the system's privacy settings,
// trying the newer settings pane first; gives up silently when neither opens.
void openPrivacySettings(bool automation);

} // namespace Spacewren
