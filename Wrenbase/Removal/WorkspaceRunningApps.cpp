/*
 * Gathers the bundle identifiers of what is running from two sources, the running applications and
 * the programs of desktop entries, into one set, so an application found by both counts once.
 */
#include "Wrenbase/Removal/WorkspaceRunningApps.h"

#include "Platform/RunningApplications.h"
#include "Platform/UserDatabase.h"

namespace Wrenbase {

std::set<std::string> WorkspaceRunningApps::runningBundleIDs() const {
    std::set<std::string> identifiers;
    for (const auto& app : Platform::runningApplications(processTable)) {
        if (app.bundleIdentifier) {
            identifiers.insert(*app.bundleIdentifier);
        }
    }
    // Folders set in the fields replace the system's; a list that is set but empty still counts.
    const auto folders = dataFolders ? *dataFolders : Platform::applicationDataFolders(Platform::userHome());
    const auto search = pathFolders ? *pathFolders : Platform::executableSearchFolders();
    const auto entries = Platform::desktopEntries(folders, {});
    for (const auto& program : Platform::runningDesktopPrograms(entries, search, processTable)) {
        if (program.bundleIdentifier) {
            identifiers.insert(*program.bundleIdentifier);
        }
    }
    return identifiers;
}

} // namespace Wrenbase
