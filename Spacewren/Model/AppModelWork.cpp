/*
 * Holds the gate that keeps scans, cleanups and purges apart, and the bookkeeping they share.
 * beginWork closes the gate and endWork opens it, refreshing volume, history and suggestion on the
 * way. stopWork ends a scan at once but only asks a removal to stop. A permanent deletion is
 * confirmed through a promise that answerPermanentDeletion fulfils, and applyRemoval carries
 * removed items over into sizes, folder map, candidates and selection without a new scan.
 */
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Services/ByteText.h"

#include "Platform/Trash.h"
#include "Wrenbase/Scan/ByteFormat.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Spacewren {

// A true result obliges the caller to reach endWork on every path. A refusal is silent while other
// work runs and sets a notice during a scan.
bool AppModel::beginWork() {
    if (isWorking_) {
        return false;
    }
    if (isScanning_) {
        setLastNotice(tr("Wait for the scan to finish."));
        return false;
    }
    setIsWorking(true);
    return true;
}

void AppModel::endWork(bool changed) {
    // Read first, because refreshSuggestion below works from volume_.
    setVolume(engine_.volumeUsage());
    setIsWorking(false);
    setStatus(ScanStatus::idle());
    if (changed) {
        setCleanTick(cleanTick_ + 1);
    }
    reloadHistory();
    refreshSuggestion();
}

bool AppModel::isBusy() const {
    // A removal that was asked to stop no longer counts as busy, though isRemoving_ may still be
    // set.
    return isScanning_ || (isRemoving_ && !stopRequested_);
}

void AppModel::stopWork() {
    if (isScanning_) {
        cancelScanTask();
        // Otherwise finishScan, queued below, would start autopilot on a scan the user stopped.
        setPendingAutopilot(false);
        setLastNotice(tr("Scan stopped. Sizes so far are shown; rescan for the full picture.",
                         "Notice after the user stopped a scan"));
        // The cancelled scan ends as a scan that ran out of events.
        const qint64 generation = scanGeneration_;
        QTimer::singleShot(0, this, [this, generation] { finishScan(generation, false); });
    } else if (isRemoving_) {
        setStopRequested(true);
        // Keeps the path on display while only the label changes to "Stopping".
        const QString path = status_.busy ? status_.busy->path : QString();
        setStatus(
            ScanStatus::makeBusy(tr("Stopping", "Status while a cleanup finishes its current step"), path));
    }
}

QFuture<bool> AppModel::confirmPermanentDeletion(const CandidateList& items) {
    // Answers a question still open with no, so its future finishes instead of being left waiting
    // when the new one replaces it.
    answerPermanentDeletion(false);
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    std::int64_t bytes = 0;
    for (const auto& item : items) {
        bytes += item.bytes;
    }
    setPermanentDeletion(PermanentDeletion{static_cast<std::int64_t>(items.size()), bytes, answer});
    return answer->future();
}

void AppModel::answerPermanentDeletion(bool choice) {
    if (!permanentDeletion_) {
        return;
    }
    // Keeps the promise alive past the reset below. The question is cleared before the answer is
    // given, so a second call returns early and cannot finish the promise twice.
    auto answer = permanentDeletion_->answer;
    setPermanentDeletion(std::nullopt);
    answer->addResult(choice);
    answer->finish();
}

QString AppModel::trashNotice(std::int64_t bytes) const {
    const QString size = formatBytes(bytes);
    const double days = settings_.trashKeepDays();
    if (days > 0) {
        // tr() fills %n from the number, so only the size is left for arg(). Part days are cut
        // off: 7.9 reads as 7.
        return tr("Moved %1 to the Trash. Spacewren deletes it for good after %n days.",
                  "Notice; first placeholder is a byte size, second a number of days (plural variants)",
                  static_cast<int>(std::trunc(days)))
            .arg(size);
    }
    return tr("Moved %1 to the Trash; empty it to get the space back.").arg(size);
}

void AppModel::offerDeleteNow(Wrenbase::Date since) {
    if (!(settings_.trashKeepDays() > 0)) {
        return;
    }
    // One second of margin: for a `since` of 12:00:05, entries dated from 12:00:04 on are deleted.
    const Wrenbase::Date cutoff = since - std::chrono::seconds(1);
    QPointer<AppModel> model(this);
    setNoticeAction(NoticeAction{
        tr("Delete now", "Button next to the notice: delete what was just moved to the Trash"),
        [model, cutoff] {
            if (model) {
                model->deleteTrashedForGood(
                    [cutoff](const Wrenbase::DeletionLogEntry& entry) { return entry.date >= cutoff; },
                    false);
            }
        }});
}

// A negative delta shrinks the folder after a deletion, a positive one grows it when items are
// moved in.
void AppModel::resizeTrashFolder(std::int64_t delta) {
    if (delta != 0) {
        folderMap_->resizeFolder(Platform::trashFolder(*hooks_.home), delta);
    }
}

void AppModel::applyRemoval(const CandidateList& removed, bool trashed) {
    if (removed.empty()) {
        return;
    }
    CategorySizes sizes = categories_;
    IdentifierSet ids;
    std::vector<FolderMap::RemovedItem> places;
    std::int64_t intoHomeTrash = 0;
    const std::string home = FolderMap::pathKey(*hooks_.home);
    for (const auto& item : removed) {
        const std::string path = FolderMap::pathKey(item.url);
        // Only items below the home folder count towards its Trash. The slash test keeps a sibling
        // out: with home "/Users/a", the path "/Users/ab/x" shares the prefix but has 'b' where
        // '/' is needed. The length test keeps that index in range.
        if (trashed && path.size() > home.size() && path.starts_with(home) && path[home.size()] == '/') {
            intoHomeTrash += item.bytes;
        }
        const auto category = classifier_.classify(item.url).value_or(Wrenbase::Category::systemData);
        auto current = sizes.find(category);
        const std::int64_t before = current == sizes.end() ? 0 : current->second;
        // An item without a category is charged to system data. Trashing 2 GB from a category of 5
        // GB leaves 3 GB there and adds 2 GB to the Trash; the result never drops below zero.
        sizes[category] = std::max<std::int64_t>(before - item.bytes, 0);
        if (trashed) {
            sizes[Wrenbase::Category::trash] += item.bytes;
        }
        ids.insert(item.id);
        places.emplace_back(item.url, item.bytes);
        for (const auto& companion : item.companions) {
            // Companions are listed with 0 bytes, so the item's own entry carries the whole
            // amount.
            places.emplace_back(companion, 0);
        }
    }
    folderMap_->applyRemoval(places);
    if (intoHomeTrash > 0) {
        resizeTrashFolder(intoHomeTrash);
    }

    CandidateList remaining;
    std::copy_if(candidates_.begin(), candidates_.end(), std::back_inserter(remaining),
                 [&](const Wrenbase::CleanupCandidate& candidate) { return !ids.contains(candidate.id); });
    setCandidates(remaining);

    IdentifierSet selection;
    // std::set_difference needs both inputs sorted in the same order, so IdentifierSet has to stay
    // an ordered set.
    std::set_difference(selection_.begin(), selection_.end(), ids.begin(), ids.end(),
                        std::inserter(selection, selection.end()));
    setSelection(selection);
    setCategories(sizes);
}

} // namespace Spacewren
