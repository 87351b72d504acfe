/*
 * Runs app removal, simulator, system-data, cloud-file, mail, virtual-disk, Docker and health work
 * as detached tasks and returns a QFuture for each. The calling method copies what the work needs
 * (uninstaller, environment, settings, log) into the lambda, so the work never reaches back into
 * the engine. Work that accepts a stop token goes through runStoppable and the rest through run,
 * which hands it no token. The eviction is the one task here that checks its input with a guard
 * and writes to the deletion log.
 */
#include "Spacewren/Services/LiveEngine.h"

#include "Spacewren/Services/DetachedTask.h"

#include "Wrenbase/Removal/DeletionLogEntry.h"
#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Rules/DeviceBackups.h"
#include "Wrenbase/Rules/ICloudDownloads.h"
#include "WrenbaseDirect/DockerCLI.h"
#include "WrenbaseDirect/SimulatorListingError.h"
#include "WrenbaseDirect/VMDisks.h"

#include <chrono>

namespace Spacewren {

namespace fs = std::filesystem;
using namespace Wrenbase;
using namespace WrenbaseDirect;

namespace {

// Sizes below which downloaded files and mail attachments are not listed, and how many attachments at most.
constexpr std::int64_t cloudMinBytes = 50'000'000;
constexpr std::int64_t attachmentMinBytes = 20'000'000;
// Attachments have the lower floor: a 30 MB file can show up in mailAttachments but is too small
// for iCloudDownloads.
constexpr std::size_t attachmentLimit = 100;

} // namespace

QFuture<std::vector<InstalledApp>> LiveEngine::installedApps() {
    return DetachedTask::runStoppable(
        [uninstaller = uninstaller_](std::stop_token token) { return uninstaller.installedApps(token); });
}

// The keep list and protections are read on the calling thread before the task starts, so a
// setting changed during the listing does not affect its marks.
QFuture<std::vector<CleanupCandidate>> LiveEngine::uninstallCandidates(const InstalledApp& app) {
    // What every removal would refuse is never ticked: the protections and the keep list as they are now.
    return DetachedTask::runStoppable(
        [uninstaller = uninstaller_, app, home = env_.home, keep = settings_.keepPaths(),
         protections = Protections::active(settings_.disabledProtections())](std::stop_token token) {
            std::vector<CleanupCandidate> candidates = uninstaller.candidates(app, token);
            // Marks the candidates in place, so it must run after the listing is complete and
            // before the return.
            markStandingRefusals(candidates, SafetyGuard(home, keep, protections, nullptr, nullptr));
            return candidates;
        });
}

QFuture<bool> LiveEngine::simulatorsAvailable() {
    return DetachedTask::run([simulators = env_.simulators] { return simulators.isAvailable(); });
}

// A listing that could not be made ends the future with SimulatorListingError, while a successful
// listing without devices gives an empty vector. Callers can therefore tell failure from nothing
// found.
QFuture<std::vector<SimulatorDevice>> LiveEngine::simulatorDevices() {
    return DetachedTask::run([simulators = env_.simulators] {
        auto devices = simulators.listedDevices();
        if (!devices) {
            throw SimulatorListingError();
        }
        // Returning the dereferenced optional without the move would copy the vector.
        return std::move(*devices);
    });
}

QFuture<std::vector<SimulatorRuntime>> LiveEngine::simulatorRuntimes() {
    return DetachedTask::run([simulators = env_.simulators] {
        auto runtimes = simulators.listedRuntimes();
        if (!runtimes) {
            throw SimulatorListingError();
        }
        return std::move(*runtimes);
    });
}

// The ids are copied into the lambda because the caller's vector may be gone before the task runs.
QFuture<void> LiveEngine::deleteSimulators(const std::vector<std::string>& deviceIDs) {
    return DetachedTask::run(
        [simulators = env_.simulators, deviceIDs] { simulators.deleteDevices(deviceIDs); });
}

QFuture<void> LiveEngine::deleteSimulatorRuntime(const std::string& runtimeID) {
    return DetachedTask::run(
        [simulators = env_.simulators, runtimeID] { simulators.deleteRuntime(runtimeID); });
}

QFuture<void> LiveEngine::shutdownSimulators() {
    return DetachedTask::run([simulators = env_.simulators] { simulators.shutdownAll(); });
}

QFuture<SystemDataReport> LiveEngine::systemDataReport() {
    auto sources = env_.systemData;
    // The change is made to a local copy of the sources, so the report uses the same simulators as
    // the methods above and env_ stays as it was.
    sources.simulators = env_.simulators;
    return DetachedTask::run(
        [inspector = SystemDataInspector{env_.home, FileScanner{}, sources}] { return inspector.inspect(); });
}

QFuture<std::set<std::string>> LiveEngine::simulatorSDKVersions() {
    return DetachedTask::run([simulators = env_.simulators] { return simulators.currentSDKVersions(); });
}

QFuture<int> LiveEngine::deleteLocalSnapshots(const std::vector<std::string>& snapshotNames) {
    // Deleting needs only tmutil, so no inspector with a home folder and scanner is built.
    return DetachedTask::run([snapshotNames, tmutil = env_.systemData.tmutil] {
        return SystemDataInspector::deleteSnapshots(snapshotNames, tmutil);
    });
}

QFuture<std::vector<DeviceBackup>> LiveEngine::deviceBackups() {
    DeviceBackups backups{env_.home / "Library/Application Support/MobileSync/Backup", FileScanner{}};
    return DetachedTask::runStoppable([backups](std::stop_token token) { return backups.find(token); });
}

// The search gets no stop token, so once started it runs to its end.
QFuture<std::vector<CloudFile>> LiveEngine::iCloudDownloads() {
    return DetachedTask::run([downloads = ICloudDownloads(env_.home / "Library/Mobile Documents",
                                                          cloudMinBytes)] { return downloads.find(); },
                             DetachedTask::utility);
}

// Wraps each file as a cleanup candidate, lets the guard split them into allowed and skipped, then
// evicts the allowed ones one by one. The future yields the bytes evicted. Given files of 60, 80
// and 100 MB where the guard skips the first and the second fails, it yields 100,000,000 and logs
// three entries.
QFuture<std::int64_t> LiveEngine::evictICloudDownloads(const std::vector<CloudFile>& files) {
    // No protected-folder rule applies: the files stay in iCloud Drive. Every other check of the guard does.
    SafetyGuard guard = makeSafetyGuard({});
    // The guard is built before this point because makeSafetyGuard belongs to the engine, and the
    // task may only use what it captured.
    return DetachedTask::run(
        [files, guard = std::move(guard), log = log_,
         downloads = ICloudDownloads(env_.home / "Library/Mobile Documents", cloudMinBytes)] {
            std::vector<CleanupCandidate> candidates;
            candidates.reserve(files.size());
            for (const auto& file : files) {
                // The guard judges candidates, not cloud files. The file's size and last-opened
                // date carry over, and the rebuild cost says it can be downloaded again.
                candidates.emplace_back(file.url, file.bytes, CleanupKind::largeFiles,
                                        RebuildCost::redownload, file.lastOpened, std::nullopt, false,
                                        std::nullopt, std::vector<fs::path>{});
            }
            SafetyGuard::Partition partition = guard.partition(candidates);
            // Taken once, so all entries of one eviction carry the same date.
            const Date date = std::chrono::system_clock::now();
            std::vector<DeletionLogEntry> entries;
            // The candidate's size is logged whatever the status, so a sum of freed bytes must
            // count the evicted entries alone.
            auto entry = [&](const CleanupCandidate& candidate, const LogStatus& status) {
                entries.push_back(DeletionLogEntry{date, LogMode::evict, candidate.bytes, status,
                                                   candidate.url.native(), std::nullopt, std::nullopt});
            };
            for (const auto& skipped : partition.skipped) {
                entry(skipped.candidate, LogStatus::skipped);
            }
            std::int64_t evicted = 0;
            for (const auto& candidate : partition.allowed) {
                // The try sits inside the loop so that one failing file is logged and the
                // remaining ones are still evicted.
                try {
                    downloads.evict(candidate.url);
                    // Counted after evict returns, so a file that throws adds nothing.
                    evicted += candidate.bytes;
                    entry(candidate, LogStatus::evicted);
                } catch (const std::exception&) {
                    entry(candidate, LogStatus::failed);
                }
            }
            try {
                // One append after the loop writes the whole run, skipped entries first.
                log.append(entries);
            } catch (const std::exception&) {
                // The result stands whether or not the log could record it.
            }
            return evicted;
        },
        DetachedTask::userInitiated);
}

// The results are CloudFile values although both folders lie outside the Mobile Documents folder
// that the iCloud methods search.
QFuture<std::vector<CloudFile>> LiveEngine::mailAttachments() {
    std::vector<fs::path> folders = {env_.home / "Library/Messages/Attachments",
                                     env_.home /
                                         "Library/Containers/com.apple.mail/Data/Library/Mail Downloads"};
    return DetachedTask::runStoppable(
        [folders](std::stop_token token) {
            return ICloudDownloads::largeFiles(folders, attachmentMinBytes, attachmentLimit, token);
        },
        DetachedTask::utility);
}

QFuture<std::vector<VMDisk>> LiveEngine::vmDisks() {
    return DetachedTask::run([disks = VMDisks{env_.home}] { return disks.find(); });
}

QFuture<std::optional<DockerUsage>> LiveEngine::dockerUsage() {
    // The return type is spelled out because usage() and nullopt would otherwise deduce different
    // types. Finding no client gives an empty result, not an error.
    return DetachedTask::run([home = env_.home]() -> std::optional<DockerUsage> {
        if (auto client = DockerCLI::find(home)) {
            return client->usage();
        }
        return std::nullopt;
    });
}

QFuture<bool> LiveEngine::dockerPrune(DockerUsage::Part part) {
    return DetachedTask::run([home = env_.home, part] {
        auto client = DockerCLI::find(home);
        // False means either that no client was found or that the prune reported failure. The
        // client is looked up anew on each call.
        return client && client->prune(part);
    });
}

QFuture<HealthReport> LiveEngine::healthReport() {
    return DetachedTask::run([sources = env_.health] { return HealthProbe::probe(sources); });
}

} // namespace Spacewren
