/*
 * Builds the two sets of system queries: live() asks the workspace and the installed desktop
 * entries anew on each call, while inert() answers from constants and so touches no system state.
 */
#include "WrenbaseDirect/AppRegistry.h"

#include "Platform/ApplicationURLs.h"
#include "Wrenbase/Removal/WorkspaceRunningApps.h"

namespace WrenbaseDirect {

AppRegistry AppRegistry::live() {
    return AppRegistry{
        [] { return Wrenbase::WorkspaceRunningApps().runningBundleIDs(); },
        [](const std::string& bundleID) {
            return !Platform::applicationURLs(bundleID, Platform::desktopDataFolders()).empty();
        },
    };
}

AppRegistry AppRegistry::inert() {
    return AppRegistry{
        [] { return std::set<std::string>(); },
        [](const std::string&) { return false; },
    };
}

} // namespace WrenbaseDirect
