#pragma once

#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/DiskEngine.h"

#include "Wrenbase/Removal/DeletionLog.h"
#include "Wrenbase/Removal/FinderTrashing.h"
#include "Wrenbase/Removal/OpenFilesProviding.h"
#include "Wrenbase/Removal/ProcessNamesProviding.h"
#include "Wrenbase/Removal/Protection.h"
#include "Wrenbase/Removal/RunningAppsProviding.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Removal/TrashService.h"
#include "Wrenbase/Removal/Trashing.h"
#include "WrenbaseDirect/AppRegistry.h"
#include "WrenbaseDirect/HealthProbe.h"
#include "WrenbaseDirect/Simulators.h"
#include "WrenbaseDirect/SystemDataInspector.h"
#include "WrenbaseDirect/TempFilesFinder.h"
#include "WrenbaseDirect/Uninstaller.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Spacewren {

// The one application folder: "Spacewren" in the user's application-data folder, created on first use (a
// failure to create it is ignored; writes into it fail where they happen).
const std::filesystem::path& applicationSupportDirectory();
// The folder for a given list of application-data folders: "Spacewren" in the first, else in "Library/
// Application Support" of `realHome`. Creates it; never fails.
std::filesystem::path applicationSupportDirectory(const std::vector<std::filesystem::path>& dataFolders,
                                                  const std::filesystem::path& realHome);

// The engine of the real application: the scan, guarded removal, the Trash, the deletion log, put back, the
// duplicate search and every system and developer tool. Lives on the main thread; slow work runs in the
// thread pool and every future finishes on the main thread. Holds no task between operations.
class LiveEngine : public DiskEngine {
  public:
    // Where the engine works and what it asks the system. The defaults are the real ones; tests point the
    // whole engine at a temporary home and fake tools.
    struct Environment {
        std::filesystem::path home;              // every home-relative path; default: RealHome
        std::filesystem::path volume = "/";      // the startup volume, and the root handed to the scan
        std::filesystem::path applicationFolder; // default: applicationSupportDirectory()
        std::string launchctl = "/bin/launchctl";
        // Seconds a launch-agent bootout may take before it is stopped.
        double launchctlTimeout = 10;
        // Linux: the tool that stops and disables the user's systemd units, and its time limit in seconds.
        std::string systemctl = "/usr/bin/systemctl";
        double systemctlTimeout = 10;
        std::shared_ptr<const Wrenbase::RunningAppsProviding> runningApps;   // default: the workspace
        std::shared_ptr<const Wrenbase::ProcessNamesProviding> processNames; // default: PsProcessNames
        std::shared_ptr<const Wrenbase::OpenFilesProviding> openFiles;       // default: LsofOpenFiles
        std::shared_ptr<Wrenbase::FinderTrashing> finder;                    // default: FreedesktopTrash
        // Linux: the volumes whose Trash folders the default finder empties and measures besides the home's;
        // absent: the mounted writable volumes when the home is the user's own (Platform::trashVolumes).
        std::optional<std::vector<std::filesystem::path>> trashVolumes;
        std::optional<WrenbaseDirect::AppRegistry> registry; // default: AppRegistry::live()
        // Absent: the uninstaller's default application roots.
        std::optional<std::vector<std::filesystem::path>> appRoots;
        std::optional<std::vector<std::filesystem::path>> idRoots;
        // Absent: the desktop's programs where the home and the system keep them.
        std::optional<WrenbaseDirect::Uninstaller::Desktop> desktop;
        // Absent: TempFilesFinder::defaultRoots().
        std::optional<std::vector<WrenbaseDirect::TempFilesFinder::Root>> tempRoots;
        std::string xcodeSelect = "/usr/bin/xcode-select"; // where git is looked for first
        WrenbaseDirect::Simulators simulators;
        WrenbaseDirect::SystemDataInspector::Sources systemData;
        WrenbaseDirect::HealthProbe::Sources health;
        // Opens a folder in the file manager; default: the desktop's URL handler.
        std::function<bool(const std::filesystem::path&)> openFolder;
    };

    // Launch-agent labels by the standardised path of their property-list file.
    using LaunchAgentLabels = std::map<std::string, std::string>;

    // The real engine, on the real home and tools.
    explicit LiveEngine(AppSettings& settings);
    LiveEngine(AppSettings& settings, Environment environment);

    const Environment& environment() const { return env_; }
    const Wrenbase::DeletionLog& log() const { return log_; }
    const Wrenbase::TrashService& trash() const { return trash_; }

    // DiskEngine
    Wrenbase::Distribution distribution() const override { return Wrenbase::Distribution::direct; }
    Wrenbase::VolumeUsage volumeUsage() override;
    std::unique_ptr<ScanStream> scan() override;
    QFuture<Wrenbase::RemovalResult> remove(const std::vector<Wrenbase::CleanupCandidate>& candidates,
                                            Wrenbase::RemovalMode mode) override;
    std::int64_t availableCapacity() override;
    QFuture<Emptied> emptyTrash(std::optional<std::int64_t> knownSize) override;
    QFuture<std::vector<std::string>> trashFoldersLeftAlone() override;
    bool openTrash() override;
    QFuture<Purged> purgeTrashed(PurgePredicate predicate) override;
    QFuture<std::vector<Wrenbase::DeletionLogEntry>> history(int limit) override;
    QFuture<void> putBack(const Wrenbase::DeletionLogEntry& entry,
                          const std::vector<Wrenbase::DeletionLogEntry>& history) override;
    std::set<std::string> runningApps() override;
    QFuture<std::vector<Wrenbase::DuplicateGroup>> findDuplicates() override;
    std::optional<Wrenbase::FileStamp> fileStamp(const std::filesystem::path& url) override;

    // DirectEngine
    QFuture<std::vector<WrenbaseDirect::InstalledApp>> installedApps() override;
    QFuture<std::vector<Wrenbase::CleanupCandidate>>
    uninstallCandidates(const WrenbaseDirect::InstalledApp& app) override;
    QFuture<bool> simulatorsAvailable() override;
    QFuture<std::vector<WrenbaseDirect::SimulatorDevice>> simulatorDevices() override;
    QFuture<std::vector<WrenbaseDirect::SimulatorRuntime>> simulatorRuntimes() override;
    QFuture<void> deleteSimulators(const std::vector<std::string>& deviceIDs) override;
    QFuture<void> deleteSimulatorRuntime(const std::string& runtimeID) override;
    QFuture<void> shutdownSimulators() override;
    QFuture<WrenbaseDirect::SystemDataReport> systemDataReport() override;
    QFuture<std::set<std::string>> simulatorSDKVersions() override;
    QFuture<int> deleteLocalSnapshots(const std::vector<std::string>& snapshotNames) override;
    QFuture<std::vector<Wrenbase::DeviceBackup>> deviceBackups() override;
    QFuture<std::vector<Wrenbase::CloudFile>> iCloudDownloads() override;
    QFuture<std::int64_t> evictICloudDownloads(const std::vector<Wrenbase::CloudFile>& files) override;
    QFuture<std::vector<Wrenbase::CloudFile>> mailAttachments() override;
    QFuture<std::vector<WrenbaseDirect::VMDisk>> vmDisks() override;
    QFuture<std::optional<WrenbaseDirect::DockerUsage>> dockerUsage() override;
    QFuture<bool> dockerPrune(WrenbaseDirect::DockerUsage::Part part) override;
    QFuture<WrenbaseDirect::HealthReport> healthReport() override;

    // The guard of one removal: the home, the keep list as it is now, `protections`, and the running apps,
    // process names and open files. Main thread.
    Wrenbase::SafetyGuard makeSafetyGuard(const std::vector<Wrenbase::Protection>& protections) const;
    // The labels of the launch agents among the candidates: leftovers whose property list lies in the home's
    // "Library/LaunchAgents" and names a plain label. Read before anything is removed.
    LaunchAgentLabels launchAgentLabels(const std::vector<Wrenbase::CleanupCandidate>& candidates) const;
    // Unloads each label from the user's GUI domain, one after another; each bootout may take at most
    // `timeout` seconds. Blocking.
    static void bootOutLaunchAgents(const std::vector<std::string>& labels, const std::string& launchctl,
                                    double timeout);

    QFuture<std::vector<Wrenbase::CleanupCandidate>>
    judgeStandingRefusals(std::vector<Wrenbase::CleanupCandidate> candidates) override;

    // Linux: the user's systemd units among the candidates, by path: leftovers directly in the user's unit
    // folder ($XDG_CONFIG_HOME/systemd/user) that are regular files with a unit's suffix. Their names.
    LaunchAgentLabels userUnits(const std::vector<Wrenbase::CleanupCandidate>& candidates) const;
    // Stops and disables each unit ("systemctl --user disable --now -- UNIT"), one after another, each within
    // `timeout` seconds; a failure is logged for the unit's file. Blocking. Run while the files still exist:
    // systemd cannot disable a unit whose file is gone.
    static void stopUserUnits(const std::vector<std::pair<std::string, std::string>>& units,
                              const std::string& systemctl, double timeout, const Wrenbase::DeletionLog& log,
                              Wrenbase::RemovalMode mode, Wrenbase::RemovalResult& result);

    // Removes the user's Flatpaks among the candidates with the Flatpak tool, behind the guard, logging each
    // outcome and adding it to `result`. Blocking.
    static void uninstallFlatpaks(const WrenbaseDirect::Uninstaller& uninstaller,
                                  const Wrenbase::SafetyGuard& guard, const Wrenbase::DeletionLog& log,
                                  const std::vector<Wrenbase::CleanupCandidate>& candidates,
                                  Wrenbase::RemovalMode mode, Wrenbase::RemovalResult& result);

    // The extra candidates of one scan: idle temporary items, then stale worktrees, then leftovers of removed
    // apps. A search that fails contributes nothing. Blocking; stops early when `token` is stopped.
    static std::vector<Wrenbase::CleanupCandidate>
    scanExtras(const WrenbaseDirect::Uninstaller& uninstaller, double idleHours,
               const std::vector<std::filesystem::path>& projectRoots,
               const std::optional<std::vector<WrenbaseDirect::TempFilesFinder::Root>>& tempRoots,
               const std::string& xcodeSelect, std::stop_token token);

    // Marks every candidate that the guard's path tests refuse (outside the roots, protected, kept): it is
    // not preselected and carries the reason, so that it is listed but never ticked or counted.
    static void markStandingRefusals(std::vector<Wrenbase::CleanupCandidate>& candidates,
                                     const Wrenbase::SafetyGuard& guard);

    // The project roots of the settings as folders: a leading "~" becomes the home, then standardised.
    static std::vector<std::filesystem::path> projectRootFolders(const std::vector<std::string>& roots,
                                                                 const std::filesystem::path& home);

  private:
    Environment env_;
    AppSettings& settings_;
    Wrenbase::DeletionLog log_;
    Wrenbase::TrashService trash_;
    WrenbaseDirect::Uninstaller uninstaller_;
    std::shared_ptr<const Wrenbase::Trashing> trasher_;
    Wrenbase::VolumeUsage lastVolume_;
    // Deletions cut short before this engine started are settled once, by the first history query.
    Wrenbase::Date started_ = std::chrono::system_clock::now();
    std::shared_ptr<std::once_flag> settled_ = std::make_shared<std::once_flag>();
};

} // namespace Spacewren
