#pragma once

#include "Wrenbase/Rules/CloudFile.h"
#include "Wrenbase/Rules/DeviceBackup.h"
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "WrenbaseDirect/DockerUsage.h"
#include "WrenbaseDirect/HealthReport.h"
#include "WrenbaseDirect/InstalledApp.h"
#include "WrenbaseDirect/SimulatorDevice.h"
#include "WrenbaseDirect/SimulatorError.h"
#include "WrenbaseDirect/SimulatorRuntime.h"
#include "WrenbaseDirect/SystemDataReport.h"
#include "WrenbaseDirect/VMDisk.h"

#include <QFuture>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Spacewren {

// The system and developer tools that only the directly distributed edition offers.
//
// Every operation is called on the main thread and returns at once; its future finishes on the main thread
// (continue with `.then(context, …)`). An operation that may fail stores its exception in the future, so
// `result()` rethrows it and `.onFailed` sees it; the others always finish with a value. An operation that
// acts returns only after the action is over, so the page can measure again.
class DirectEngine {
  public:
    virtual ~DirectEngine() = default;

    virtual QFuture<std::vector<WrenbaseDirect::InstalledApp>> installedApps() = 0;
    virtual QFuture<std::vector<Wrenbase::CleanupCandidate>>
    uninstallCandidates(const WrenbaseDirect::InstalledApp& app) = 0;
    virtual QFuture<bool> simulatorsAvailable() = 0;
    // Empty without the simulator tool; may fail with WrenbaseDirect::SimulatorListingError when the tool is
    // there but its list cannot be read.
    virtual QFuture<std::vector<WrenbaseDirect::SimulatorDevice>> simulatorDevices() = 0;
    virtual QFuture<std::vector<WrenbaseDirect::SimulatorRuntime>> simulatorRuntimes() = 0;
    // May fail with WrenbaseDirect::SimulatorError.
    virtual QFuture<void> deleteSimulators(const std::vector<std::string>& deviceIDs) = 0;
    // May fail with WrenbaseDirect::SimulatorError.
    virtual QFuture<void> deleteSimulatorRuntime(const std::string& runtimeID) = 0;
    virtual QFuture<void> shutdownSimulators() = 0;
    virtual QFuture<WrenbaseDirect::SystemDataReport> systemDataReport() = 0;
    virtual QFuture<std::set<std::string>> simulatorSDKVersions() = 0;
    // How many snapshots were deleted.
    virtual QFuture<int> deleteLocalSnapshots(const std::vector<std::string>& snapshotNames) = 0;
    // May fail with the error of the backup folder's listing.
    virtual QFuture<std::vector<Wrenbase::DeviceBackup>> deviceBackups() = 0;
    virtual QFuture<std::vector<Wrenbase::CloudFile>> iCloudDownloads() = 0;
    // The bytes whose local copies were removed.
    virtual QFuture<std::int64_t> evictICloudDownloads(const std::vector<Wrenbase::CloudFile>& files) = 0;
    virtual QFuture<std::vector<Wrenbase::CloudFile>> mailAttachments() = 0;
    virtual QFuture<std::vector<WrenbaseDirect::VMDisk>> vmDisks() = 0;
    // Absent when the container tool is not installed or cannot report.
    virtual QFuture<std::optional<WrenbaseDirect::DockerUsage>> dockerUsage() = 0;
    // Whether the prune command succeeded.
    virtual QFuture<bool> dockerPrune(WrenbaseDirect::DockerUsage::Part part) = 0;
    virtual QFuture<WrenbaseDirect::HealthReport> healthReport() = 0;
};

} // namespace Spacewren
