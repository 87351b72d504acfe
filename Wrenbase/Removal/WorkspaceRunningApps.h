#pragma once

#include "Wrenbase/Removal/RunningAppsProviding.h"

#include <filesystem>
#include <set>
#include <string>

namespace Wrenbase {

// The running applications of the user's login, as the workspace lists them.
struct WorkspaceRunningApps : RunningAppsProviding {
    // The process table; another folder of the same shape stands in for it in tests.
    std::filesystem::path processTable = "/proc";

    WorkspaceRunningApps() = default;
    explicit WorkspaceRunningApps(std::filesystem::path processTable)
        : processTable(std::move(processTable)) {}

    // Bundle identifiers of the running applications; applications without one are left out.
    std::set<std::string> runningBundleIDs() const override;

    // Spelled out: a defaulted comparison would be deleted, as the interface it implements has none.
    bool operator==(const WorkspaceRunningApps& other) const { return processTable == other.processTable; }
};

} // namespace Wrenbase
