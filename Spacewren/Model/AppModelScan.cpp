/*
 * Runs a disk scan and applies its results to the model. startScan clears what the last scan left,
 * then connects a stream whose events go to applyScanEvent; finishScan does the closing work
 * however the stream ends. A generation number ties each finish to its scan, so a late finish from
 * an older one changes nothing. A scan doesn't start while isWorking_ is set.
 */
#include "Spacewren/Model/AppModel.h"

#include "Wrenbase/Cancelled.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace Spacewren {

namespace {

// Rethrowing is how the type behind an exception_ptr can be tested. The pointer must not be null:
// std::rethrow_exception has no defined behaviour for null.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Wrenbase::Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString description(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return AppModel::tr("Unknown error");
    }
}

} // namespace

void AppModel::startScan() {
    if (isWorking_) {
        return;
    }
    cancelScanTask();
    // Raised before it is captured, so a finishScan still queued for the previous scan, for
    // example by stopWork, no longer matches and returns early.
    setScanGeneration(scanGeneration_ + 1);
    const qint64 generation = scanGeneration_;
    // finishScan starts autopilot when this flag is set, so a request left from an earlier scan
    // must not carry over into this one.
    setPendingAutopilot(false);
    setVolume(engine_.volumeUsage());

    setCategories({});
    setCandidates({});
    setUnreadable({});
    setPartial({});
    setHasScanned(false);
    setSuggestion(std::nullopt);
    setLastNotice(std::nullopt);
    showStartupNotice();

    duplicates_->cancel();
    duplicates_->setGroups(std::nullopt);
    duplicates_->setSelection({});

    setSystemDataReport(std::nullopt);
    setVmDisks({});
    setDockerUsage(std::nullopt);
    setInstalledAppsList(std::nullopt);
    setSimulatorDevices(std::nullopt);
    setSimulatorRuntimes(std::nullopt);
    setCloudBackups(std::nullopt);
    setCloudDownloads(std::nullopt);
    setCloudAttachments(std::nullopt);

    setIsScanning(true);
    setStatus(ScanStatus::makeBusy(tr("Calculating"), QFile::decodeName(hooks_.home->c_str())));

    // The stream is the scan's task: events are applied in order on the main thread, and once it is
    // cancelled nothing more arrives, so an event sent after Stop or a newer scan is never applied.
    ScanStream* stream = engine_.scan().release();
    // release() gave up the owning pointer; with the model as parent, the stream is deleted with
    // it at the latest.
    stream->setParent(this);
    connect(stream, &ScanStream::eventArrived, this,
            [this](const Wrenbase::ScanEvent& event) { applyScanEvent(event); });
    connect(stream, &ScanStream::ended, this, [this, generation] { finishScan(generation, false); });
    connect(stream, &ScanStream::failed, this, [this, generation](std::exception_ptr error) {
        // A cancellation reported as an error is an ordinary end: the sizes so far stay and no
        // failure notice appears.
        if (isCancellation(error)) {
            finishScan(generation, false);
            return;
        }
        setLastNotice(tr("The scan stopped: %1").arg(description(error)));
        finishScan(generation, true);
    });
    scanTask_ = stream;
    emit scanTaskChanged();
}

void AppModel::cancelScanTask() {
    if (scanTask_) {
        scanTask_->cancel();
        // It may be the sender of the signal being handled now.
        scanTask_->deleteLater();
    }
}

void AppModel::applyScanEvent(const Wrenbase::ScanEvent& event) {
    if (const auto* progress = std::get_if<Wrenbase::ScanEvent::Progress>(&event.value)) {
        setStatus(ScanStatus::makeBusy(tr("Calculating"), QFile::decodeName(progress->path.c_str())));
        if (auto category = classifier_.classify(std::filesystem::path(progress->path))) {
            setLeadingEdge(category);
        }
    } else if (const auto* size = std::get_if<Wrenbase::ScanEvent::CategorySize>(&event.value)) {
        // Written in place instead of through setCategories, so the change signal has to be
        // emitted by hand.
        categories_[size->category] = size->bytes;
        emit categoriesChanged();
        setLeadingEdge(size->category);
    } else if (const auto* finished = std::get_if<Wrenbase::ScanEvent::Finished>(&event.value)) {
        const auto& snapshot = finished->snapshot;
        setVolume(snapshot.volume);
        // The final snapshot replaces the running sizes as a whole, so a category it doesn't list
        // disappears.
        setCategories(snapshot.categories);
        setCandidates(snapshot.candidates);
        setUnreadable(snapshot.unreadable);
        setPartial(snapshot.partial);
        setHasScanned(true);
        folderMap_->loadSizes(FolderSizes(snapshot.folders.begin(), snapshot.folders.end()));
    }
}

void AppModel::finishScan(qint64 generation, bool failed) {
    if (generation != scanGeneration_) {
        return;
    }
    setLastScanDate(now());
    evaluateSpace();
    setIsScanning(false);
    setLeadingEdge(std::nullopt);
    setStatus(ScanStatus::idle());
    // A failed scan drops its lists and suggestion, but the category sizes received so far remain.
    // A stopped scan takes the other branch and gets a suggestion from what arrived.
    if (failed) {
        setCandidates({});
        setUnreadable({});
        setPartial({});
        setHasScanned(false);
        setSuggestion(std::nullopt);
    } else {
        refreshSuggestion();
    }
    QTimer::singleShot(0, this, [this] { refreshHealth(); });
    if (pendingAutopilot_) {
        // Cleared before the run is queued, so one request starts one run. The zero timer lets
        // this handler return first.
        setPendingAutopilot(false);
        QTimer::singleShot(0, this, [this] { runAutopilot(); });
    }
}

} // namespace Spacewren
