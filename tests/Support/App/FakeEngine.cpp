/*
 * Turns each asynchronous engine call into a call of the matching FakeOperation, which records the
 * arguments and returns a future the test controls. The plain synchronous calls return at once
 * from fields the test has set, and most of them count how often they were asked. A scan is
 * neither: it gives the caller a real stream and keeps the feeding end for the test. Only the file
 * stamp is read from the actual disk.
 */
#include "Support/App/FakeEngine.h"

namespace TestSupport {

using namespace Wrenbase;
using namespace WrenbaseDirect;

QFuture<std::vector<InstalledApp>> FakeEngine::installedApps() {
    return installedAppsOp();
}
// The operation records a copy of `app`, so a test can read the argument back after the caller's
// own object has gone.
QFuture<std::vector<CleanupCandidate>> FakeEngine::uninstallCandidates(const InstalledApp& app) {
    return uninstallCandidatesOp(app);
}
QFuture<bool> FakeEngine::simulatorsAvailable() {
    return simulatorsAvailableOp();
}
QFuture<std::vector<SimulatorDevice>> FakeEngine::simulatorDevices() {
    return simulatorDevicesOp();
}
QFuture<std::vector<SimulatorRuntime>> FakeEngine::simulatorRuntimes() {
    return simulatorRuntimesOp();
}
QFuture<void> FakeEngine::deleteSimulators(const std::vector<std::string>& deviceIDs) {
    return deleteSimulatorsOp(deviceIDs);
}
QFuture<void> FakeEngine::deleteSimulatorRuntime(const std::string& runtimeID) {
    return deleteSimulatorRuntimeOp(runtimeID);
}
QFuture<void> FakeEngine::shutdownSimulators() {
    return shutdownSimulatorsOp();
}
QFuture<SystemDataReport> FakeEngine::systemDataReport() {
    return systemDataReportOp();
}
QFuture<std::set<std::string>> FakeEngine::simulatorSDKVersions() {
    return simulatorSDKVersionsOp();
}
QFuture<int> FakeEngine::deleteLocalSnapshots(const std::vector<std::string>& snapshotNames) {
    return deleteLocalSnapshotsOp(snapshotNames);
}
QFuture<std::vector<DeviceBackup>> FakeEngine::deviceBackups() {
    return deviceBackupsOp();
}
QFuture<std::vector<CloudFile>> FakeEngine::iCloudDownloads() {
    return iCloudDownloadsOp();
}
QFuture<std::int64_t> FakeEngine::evictICloudDownloads(const std::vector<CloudFile>& files) {
    return evictICloudDownloadsOp(files);
}
QFuture<std::vector<CloudFile>> FakeEngine::mailAttachments() {
    return mailAttachmentsOp();
}
QFuture<std::vector<VMDisk>> FakeEngine::vmDisks() {
    return vmDisksOp();
}
QFuture<std::optional<DockerUsage>> FakeEngine::dockerUsage() {
    return dockerUsageOp();
}
QFuture<bool> FakeEngine::dockerPrune(DockerUsage::Part part) {
    return dockerPruneOp(part);
}
QFuture<HealthReport> FakeEngine::healthReport() {
    return healthReportOp();
}

VolumeUsage FakeEngine::volumeUsage() {
    // Counts every call, so a test can tell a fresh question from a value the caller had kept.
    ++volumeUsageCalls;
    return volume;
}

std::unique_ptr<Spacewren::ScanStream> FakeEngine::scan() {
    auto stream = std::make_unique<Spacewren::ScanStream>();
    // The sink is taken while the stream is still here, before ownership passes to the caller.
    // Sinks are only ever appended: the second scan is fed through `scanSinks[1]` even when the
    // first has ended.
    scanSinks.push_back(stream->sink());
    return stream;
}

QFuture<RemovalResult> FakeEngine::remove(const std::vector<CleanupCandidate>& candidates, RemovalMode mode) {
    return removeOp(candidates, mode);
}

std::int64_t FakeEngine::availableCapacity() {
    ++availableCapacityCalls;
    return capacity;
}

QFuture<FakeEngine::Emptied> FakeEngine::emptyTrash(std::optional<std::int64_t> knownSize) {
    return emptyTrashOp(knownSize);
}

bool FakeEngine::openTrash() {
    ++openTrashCalls;
    return openTrashResult;
}

QFuture<std::vector<std::string>> FakeEngine::trashFoldersLeftAlone() {
    return trashFoldersLeftAloneOp();
}

// The predicate is recorded and not run here; the result is whatever the test sets, whichever
// entries the predicate would pick.
QFuture<FakeEngine::Purged> FakeEngine::purgeTrashed(PurgePredicate predicate) {
    return purgeTrashedOp(predicate);
}

QFuture<std::vector<DeletionLogEntry>> FakeEngine::history(int limit) {
    return historyOp(limit);
}

QFuture<void> FakeEngine::putBack(const DeletionLogEntry& entry,
                                  const std::vector<DeletionLogEntry>& history) {
    return putBackOp(entry, history);
}

std::set<std::string> FakeEngine::runningApps() {
    ++runningAppsCalls;
    return runningAppIDs;
}

QFuture<std::vector<DuplicateGroup>> FakeEngine::findDuplicates() {
    return findDuplicatesOp();
}

// Not faked: a test needs a real file at `url` to get that file's stamp, and no call is counted.
std::optional<Wrenbase::FileStamp> FakeEngine::fileStamp(const std::filesystem::path& url) {
    return Wrenbase::FileStamp::read(url);
}

} // namespace TestSupport
