/*
 * Provides a disk engine for tests in which no asynchronous operation does real work. Each of them
 * is a FakeOperation that stores the call's arguments and returns a future, finished either by a
 * preset outcome through the event loop or later by the test's own hand. FakeEngine holds one such
 * operation per asynchronous method, beside plain fields and counters for the synchronous ones.
 * The lists of calls and pending promises have no lock, so calling and finishing belong on one
 * thread.
 */
#pragma once

#include "Spacewren/Services/DiskEngine.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace TestSupport {

// One asynchronous engine operation under a test's control. Every call is recorded with its arguments. With
// an `answer` (or an `error`) set, the call's future finishes with it on the next turn of the event loop, as
// a real engine's would; otherwise the call stays pending until the test finishes it with `finish` or `fail`
// (oldest first), on the main thread.
template <typename T, typename... Args> class FakeOperation {
  public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    // One tuple of copies per call, in call order, kept after the call has finished. After
    // `history(50)`, `std::get<0>(historyOp.calls[0])` is 50; an operation without arguments
    // stores empty tuples, so the size still counts its calls.
    std::vector<std::tuple<std::decay_t<Args>...>> calls;
    // Stays set after use and so serves every later call until the test resets it. For a void
    // operation the value is `std::monostate{}`, which must be set for its calls to finish by
    // themselves.
    std::optional<Value> answer;
    // Wins over `answer` when both are set.
    std::exception_ptr error;

    QFuture<T> operator()(const std::decay_t<Args>&... args) {
        calls.emplace_back(args...);
        // Shared, because a QPromise can only be moved while the queued call below needs a
        // copyable callable. Whoever holds the pointer keeps the call open: a QPromise destroyed
        // unfinished cancels its future.
        auto promise = std::make_shared<QPromise<T>>();
        // Started before the future is handed out, so the caller sees a running operation while
        // the call is pending.
        promise->start();
        QFuture<T> future = promise->future();
        if (error || answer) {
            // The outcome is copied at the time of the call: a test that changes `answer` before
            // the event loop turns affects only later calls.
            auto value = answer;
            auto failure = error;
            // Queued even when called on the application's own thread, so the caller gets an
            // unfinished future and can attach its continuation or watcher first. This needs a
            // QCoreApplication whose event loop runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [promise, value = std::move(value), failure] { complete(*promise, value, failure); },
                Qt::QueuedConnection);
        } else {
            // Only calls made with no outcome set get here. Setting `answer` later does not finish
            // them; they still wait for `finish` or `fail`.
            pending.push_back(std::move(promise));
        }
        return future;
    }

    // Calls that finish through a preset outcome are not counted, even before the event loop has
    // delivered it.
    std::size_t pendingCount() const { return pending.size(); }
    // Whether the caller cancelled the oldest pending call's future.
    bool oldestCancelled() const { return !pending.empty() && pending.front()->isCanceled(); }

    // Without an argument the result is a default value: an empty vector, 0, false or, for a void
    // operation, no result at all. Throws when no call is pending.
    void finish(Value value = {}) { complete(*take(), value, nullptr); }
    void fail(std::exception_ptr failure) { complete(*take(), std::nullopt, failure); }
    // Wraps a plain exception object, such as a `std::runtime_error`, and passes it to the
    // overload above, which is preferred for an exception_ptr and so ends the chain.
    template <typename Error> void fail(Error failure) { fail(std::make_exception_ptr(std::move(failure))); }

  private:
    // Removes the oldest pending promise and passes it to the caller. It leaves the queue before
    // it is completed, so code that runs on completion and calls the operation again finds the
    // queue already up to date.
    std::shared_ptr<QPromise<T>> take() {
        // A test that finishes more calls than were made gets an exception here instead of reading
        // the front of an empty queue.
        if (pending.empty()) {
            throw std::logic_error("no pending call to finish");
        }
        auto promise = std::move(pending.front());
        pending.pop_front();
        return promise;
    }

    // Static, so the queued completion holds just the promise and its copies and does not depend
    // on the operation still existing when the event loop runs it.
    static void complete(QPromise<T>& promise, const std::optional<Value>& value,
                         std::exception_ptr failure) {
        // An exception replaces the result; the two are never both stored. A void operation has no
        // result to add, so that branch is left out at compile time.
        if (failure) {
            promise.setException(failure);
        } else if constexpr (!std::is_void_v<T>) {
            if (value) {
                promise.addResult(*value);
            }
        }
        // Comes last on both paths, since a result or exception must be stored before the future
        // is reported finished.
        promise.finish();
    }

    // Oldest call at the front: new calls join at the back and `take` removes from the front.
    std::deque<std::shared_ptr<QPromise<T>>> pending;
};

// A DiskEngine whose answers a test sets and whose calls it reads back. Synchronous members answer the
// fields below; every scan's stream is fed by the test through `scanSinks`.
class FakeEngine : public Spacewren::DiskEngine {
  public:
    Wrenbase::Distribution distributionValue = Wrenbase::Distribution::direct;
    Wrenbase::VolumeUsage volume;
    // Zero until a test sets it, so code that compares free space sees a full disk by default.
    std::int64_t capacity = 0;
    bool openTrashResult = true;
    std::set<std::string> runningAppIDs;

    int volumeUsageCalls = 0;
    int availableCapacityCalls = 0;
    int openTrashCalls = 0;
    int runningAppsCalls = 0;
    // One sink per `scan()` call, in call order; `sink.stopToken().stop_requested()` tells a cancelled scan.
    std::vector<Spacewren::ScanStream::Sink> scanSinks;

    // In each operation below, the first template argument is the result and the rest are the
    // method's parameters in order. With nothing set, its calls stay pending.
    FakeOperation<std::vector<WrenbaseDirect::InstalledApp>> installedAppsOp;
    FakeOperation<std::vector<Wrenbase::CleanupCandidate>, WrenbaseDirect::InstalledApp>
        uninstallCandidatesOp;
    FakeOperation<bool> simulatorsAvailableOp;
    FakeOperation<std::vector<WrenbaseDirect::SimulatorDevice>> simulatorDevicesOp;
    FakeOperation<std::vector<WrenbaseDirect::SimulatorRuntime>> simulatorRuntimesOp;
    FakeOperation<void, std::vector<std::string>> deleteSimulatorsOp;
    FakeOperation<void, std::string> deleteSimulatorRuntimeOp;
    FakeOperation<void> shutdownSimulatorsOp;
    FakeOperation<WrenbaseDirect::SystemDataReport> systemDataReportOp;
    FakeOperation<std::set<std::string>> simulatorSDKVersionsOp;
    FakeOperation<int, std::vector<std::string>> deleteLocalSnapshotsOp;
    FakeOperation<std::vector<Wrenbase::DeviceBackup>> deviceBackupsOp;
    FakeOperation<std::vector<Wrenbase::CloudFile>> iCloudDownloadsOp;
    FakeOperation<std::int64_t, std::vector<Wrenbase::CloudFile>> evictICloudDownloadsOp;
    FakeOperation<std::vector<Wrenbase::CloudFile>> mailAttachmentsOp;
    FakeOperation<std::vector<WrenbaseDirect::VMDisk>> vmDisksOp;
    // The result is itself optional, so `answer` has two levels: unset leaves the call pending,
    // while `answer.emplace(std::nullopt)` finishes it with an empty result.
    FakeOperation<std::optional<WrenbaseDirect::DockerUsage>> dockerUsageOp;
    FakeOperation<bool, WrenbaseDirect::DockerUsage::Part> dockerPruneOp;
    FakeOperation<WrenbaseDirect::HealthReport> healthReportOp;

    FakeOperation<Wrenbase::RemovalResult, std::vector<Wrenbase::CleanupCandidate>, Wrenbase::RemovalMode>
        removeOp;
    // The size is recorded as given, so a test can tell an unknown size (`nullopt`) from a known
    // size of 0.
    FakeOperation<Emptied, std::optional<std::int64_t>> emptyTrashOp;
    FakeOperation<std::vector<std::string>> trashFoldersLeftAloneOp;
    FakeOperation<Purged, PurgePredicate> purgeTrashedOp;
    FakeOperation<std::vector<Wrenbase::DeletionLogEntry>, int> historyOp;
    FakeOperation<void, Wrenbase::DeletionLogEntry, std::vector<Wrenbase::DeletionLogEntry>> putBackOp;
    FakeOperation<std::vector<Wrenbase::DuplicateGroup>> findDuplicatesOp;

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
    Wrenbase::Distribution distribution() const override { return distributionValue; }
    Wrenbase::VolumeUsage volumeUsage() override;
    std::unique_ptr<Spacewren::ScanStream> scan() override;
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
};

} // namespace TestSupport
