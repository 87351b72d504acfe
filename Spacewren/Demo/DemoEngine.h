#pragma once

#include "Spacewren/Services/DiskEngine.h"
#include "Wrenbase/Date.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Spacewren {

// The engine of demo mode: the whole product over a fabricated disk. It reads nothing of the disk but the
// home folder's path, writes nothing and runs no tool; it starts from the same state at every launch and
// changes it only in memory (removal, emptying the Trash, put back, the simulator operations).
//
// Lives on the main thread. Work is simulated with cancellable timers on the main thread, never by blocking
// it: cancelling an operation's future ends its wait at once (the operation then goes on or stops, each as
// the product expects), and destroying the engine cancels every wait still running.
class DemoEngine final : public DiskEngine {
  public:
    using Clock = std::function<Wrenbase::Date()>;

    // For each entry of a log given newest first: whether it is an item the demo moved to its Trash that
    // still lies there. An item leaves the demo's Trash when a later entry purged it or emptied the Trash
    // (put back takes its entry out of the log).
    static std::vector<bool> stillInTrash(const std::vector<Wrenbase::DeletionLogEntry>& newestFirst);

    // The waits of the product.
    static constexpr std::chrono::milliseconds scanStepWait{140};
    static constexpr std::chrono::milliseconds scanFinishWait{300};
    static constexpr std::chrono::milliseconds removeWait{500};
    static constexpr std::chrono::milliseconds emptyTrashWait{900};
    static constexpr std::chrono::milliseconds findDuplicatesWait{900};
    static constexpr std::chrono::milliseconds deleteSimulatorsWait{600};
    static constexpr std::chrono::milliseconds deleteSnapshotsWait{500};
    static constexpr std::chrono::milliseconds evictWait{500};
    static constexpr std::chrono::milliseconds dockerPruneWait{700};

    // Over the real home folder, with the product's waits and the system clock.
    DemoEngine();
    // `delayScale` multiplies every wait (tests run them short); `clock` gives "now" (the system clock when
    // empty).
    DemoEngine(std::filesystem::path home, double delayScale, Clock clock = {});
    ~DemoEngine() override;

    DemoEngine(const DemoEngine&) = delete;
    DemoEngine& operator=(const DemoEngine&) = delete;

    const std::filesystem::path& home() const { return home_; }
    std::int64_t trashBytes() const { return trashBytes_; }
    std::int64_t freedBytes() const { return freedBytes_; }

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

    // DiskEngine
    Wrenbase::Distribution distribution() const override { return Wrenbase::Distribution::direct; }
    Wrenbase::VolumeUsage volumeUsage() override;
    std::unique_ptr<ScanStream> scan() override;
    QFuture<Wrenbase::RemovalResult> remove(const std::vector<Wrenbase::CleanupCandidate>& candidates,
                                            Wrenbase::RemovalMode mode) override;
    std::int64_t availableCapacity() override;
    QFuture<Emptied> emptyTrash(std::optional<std::int64_t> knownSize) override;
    QFuture<std::vector<std::string>> trashFoldersLeftAlone() override;
    bool openTrash() override { return true; }
    QFuture<Purged> purgeTrashed(PurgePredicate predicate) override;
    QFuture<std::vector<Wrenbase::DeletionLogEntry>> history(int limit) override;
    QFuture<void> putBack(const Wrenbase::DeletionLogEntry& entry,
                          const std::vector<Wrenbase::DeletionLogEntry>& history) override;
    std::set<std::string> runningApps() override;
    QFuture<std::vector<Wrenbase::DuplicateGroup>> findDuplicates() override;
    std::optional<Wrenbase::FileStamp> fileStamp(const std::filesystem::path& url) override;

  private:
    class ScanTask;

    Wrenbase::Date now() const;
    std::chrono::milliseconds scaled(std::chrono::milliseconds wait) const;
    // A future that finishes after `wait` with what `act` returns. `act` gets whether the caller cancelled
    // the future during the wait; it then runs at once (a cancelled future takes no result).
    template <typename T, typename Act> QFuture<T> afterWait(std::chrono::milliseconds wait, Act act);
    // Moving items to the Trash leaves the free space as it is; deleting them or emptying the Trash raises
    // it.
    Wrenbase::VolumeUsage volume() const;
    Wrenbase::ScanSnapshot snapshot(std::int64_t trash) const;

    std::filesystem::path home_;
    double delayScale_ = 1;
    Clock clock_;
    std::vector<Wrenbase::DeletionLogEntry> log_; // newest first
    std::int64_t trashBytes_ = 0;
    std::int64_t freedBytes_ = 0;
    std::vector<WrenbaseDirect::SimulatorDevice> devices_;
    std::vector<WrenbaseDirect::SimulatorRuntime> runtimes_;
    // Parent of every running wait and scan: they go with the engine, first of all its members.
    std::unique_ptr<QObject> waits_;
};

} // namespace Spacewren
