#pragma once

#include "Wrenbase/Removal/RunningAppsProviding.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Wrenbase {

// The running applications of the user's login, as the workspace lists them.
struct WorkspaceRunningApps : RunningAppsProviding {
    // The process table; another folder of the same shape stands in for it in tests.
    std::filesystem::path processTable = "/proc";
    // Where the desktop's programs are listed and looked for; absent: the user's own data folders and $PATH.
    std::optional<std::vector<std::filesystem::path>> dataFolders;
    std::optional<std::vector<std::filesystem::path>> pathFolders;

    WorkspaceRunningApps() = default;
    explicit WorkspaceRunningApps(std::filesystem::path processTable)
        : processTable(std::move(processTable)) {}
    WorkspaceRunningApps(std::filesystem::path processTable, std::vector<std::filesystem::path> dataFolders,
                         std::vector<std::filesystem::path> pathFolders)
        : processTable(std::move(processTable)), dataFolders(std::move(dataFolders)),
          pathFolders(std::move(pathFolders)) {}

    // Bundle identifiers of the running applications (applications without one are left out), and the
    // desktop IDs of the running programs of the desktop.
    std::set<std::string> runningBundleIDs() const override;

    // Spelled out: a defaulted comparison would be deleted, as the interface it implements has none.
    bool operator==(const WorkspaceRunningApps& other) const {
        return processTable == other.processTable && dataFolders == other.dataFolders &&
               pathFolders == other.pathFolders;
    }
};

} // namespace Wrenbase
