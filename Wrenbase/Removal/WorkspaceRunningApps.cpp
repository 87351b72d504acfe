#include "Wrenbase/Removal/WorkspaceRunningApps.h"

#include "Platform/RunningApplications.h"

namespace Wrenbase {

std::set<std::string> WorkspaceRunningApps::runningBundleIDs() const {
    std::set<std::string> identifiers;
    for (const auto& app : Platform::runningApplications(processTable)) {
        if (app.bundleIdentifier) {
            identifiers.insert(*app.bundleIdentifier);
        }
    }
    return identifiers;
}

} // namespace Wrenbase
