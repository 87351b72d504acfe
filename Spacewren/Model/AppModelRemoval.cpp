/*
 * Removes candidates in the background and accounts for what went and what stayed.
 * removeCandidates sorts them into a delete batch and a trash batch and asks before deleting where
 * needed; removeChunk then sends the engine one chunk at a time, and applyChunk books each answer
 * before the next chunk goes out. When both batches are through, finishRemoval waits if anything
 * was deleted, and completeRemoval builds the notice and report and answers the caller. A shared
 * Removal object carries the state through these steps, and the lastRemoval fields keep parts of
 * it for a follow-up such as an uninstall.
 */
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Model/KeepListNotice.h"

#include "Spacewren/Services/WatchFuture.h"

#include "Spacewren/Model/RemovalReasonText.h"

#include "Wrenbase/Removal/RemovalChoice.h"
#include "Wrenbase/Scan/ByteFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFuture>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace Spacewren {

namespace {

// An item the removal could not take, and why ("the deletion log is held by another program").
QString notRemovedText(const QString& why) {
    // A free function has no tr(), so the AppModel context is named by hand to keep the text among
    // the class's translations.
    return QCoreApplication::translate("AppModel", "Not removed: %1",
                                       "Cleanup report: item untouched; placeholder says why")
        .arg(why);
}

std::int64_t totalBytes(const std::vector<Wrenbase::CleanupCandidate>& items) {
    std::int64_t sum = 0;
    for (const auto& item : items) {
        sum += item.bytes;
    }
    return sum;
}

} // namespace

// The state of one removal, held by a shared pointer that the waiting continuations copy, so it
// lives until the last of them is done.
struct AppModel::Removal {
    struct Batch {
        CandidateList items;
        Wrenbase::RemovalMode mode;
        // Has to agree with mode: the engine acts on mode, while the sums, titles and report
        // outcomes follow this flag.
        bool toTrash = false;
    };

    QString title;
    bool showSummary = false;
    std::vector<Batch> batches;
    std::size_t batchIndex = 0;
    std::size_t next = 0; // first item of the next chunk in the current batch

    Wrenbase::Date start;
    std::int64_t freeBefore = 0;
    std::int64_t trashedBytes = 0;
    std::int64_t deletedBytes = 0;
    // The total of all items that stayed, including the two partial counts below. What remains
    // after subtracting those two was refused item by item.
    std::int64_t leftAlone = 0;
    std::int64_t logFailures = 0;
    IdentifierSet removedIDs;
    std::vector<ItemReport> reports;
    std::int64_t leftByStop = 0;    // of leftAlone, the items left because the user stopped
    std::optional<QString> failure; // why nothing more could be removed (the log is held)
    std::int64_t leftByFailure = 0; // of leftAlone, the items that failure left

    // If the run is dropped before it finishes, the promise cancels its future, which then holds
    // no result. That is why callers check resultCount() before reading.
    QPromise<RemovalOutcome> promise;
};

bool AppModel::isDeletedAtOnce(const Wrenbase::CleanupCandidate& candidate) {
    return Wrenbase::RemovalChoice::isDeletedAtOnce(candidate);
}

bool AppModel::goesOnlyToTrash(const Wrenbase::CleanupCandidate& candidate) {
    return Wrenbase::RemovalChoice::goesOnlyToTrash(candidate);
}

// A quarter of the batch rounded up, but at least 8, so a batch takes at most four chunks: 10
// items go as 8 and 2, 33 as 9, 9, 9 and 6, and 100 as four times 25. A stop takes effect between
// chunks, so larger chunks make it slower to act.
std::size_t AppModel::chunkSize(std::size_t count) {
    return std::max<std::size_t>(8, (count + 3) / 4);
}

QFuture<AppModel::RemovalOutcome> AppModel::removeCandidates(const CandidateList& candidates,
                                                             const QString& title,
                                                             std::optional<CleaningMode> mode,
                                                             bool allToTrash, bool showSummary) {
    // Cleared before any early return, so a refused removal does not leave the words of the one
    // before.
    lastRemovalFailure_.reset();
    lastRemovalLeftWords_.clear();
    // Without a readable keep list there is no telling what the user wanted kept, so nothing is
    // removed.
    if (settings_.keepListUnreadable()) {
        setLastNotice(keepListNotice(settings_));
        return QtFuture::makeReadyFuture(RemovalOutcome{});
    }
    const CleaningMode effective = mode.value_or(settings_.cleaningMode());

    auto run = std::make_shared<Removal>();
    run->title = title;
    run->showSummary = showSummary;
    CandidateList deleteBatch;
    CandidateList trashBatch;
    CandidateList toConfirm;
    for (const auto& candidate : candidates) {
        if (Wrenbase::RemovalChoice::deletesForGood(candidate, effective == CleaningMode::full, allToTrash)) {
            deleteBatch.push_back(candidate);
            // The user is asked only about items that this choice of mode deletes for good; those
            // that are deleted at once in any case go without a question.
            if (!isDeletedAtOnce(candidate)) {
                toConfirm.push_back(candidate);
            }
        } else {
            trashBatch.push_back(candidate);
        }
    }
    run->batches = {{std::move(deleteBatch), Wrenbase::RemovalMode::delete_, false},
                    {std::move(trashBatch), Wrenbase::RemovalMode::trash, true}};

    // The empty list is tested first so that beginWork is not called for it; work begun here would
    // have nothing to end it.
    if (candidates.empty() || !beginWork()) {
        return QtFuture::makeReadyFuture(RemovalOutcome{});
    }
    run->promise.start();
    QFuture<RemovalOutcome> outcome = run->promise.future();
    if (toConfirm.empty()) {
        startRemoving(run);
    } else {
        watchFuture(this, confirmPermanentDeletion(toConfirm), [this, run](const QFuture<bool>& answer) {
            if (answer.resultCount() > 0 && answer.result()) {
                startRemoving(run);
                return;
            }
            // A refusal or a missing answer cancels the whole run, including the items meant for
            // the Trash. The working flag is released here because completeRemoval will not be
            // reached.
            setIsWorking(false);
            run->promise.addResult(RemovalOutcome{});
            run->promise.finish();
        });
    }
    return outcome;
}

void AppModel::startRemoving(const std::shared_ptr<Removal>& run) {
    // Time and free space are taken after the confirmation, so changes made while the question was
    // open do not count towards this removal.
    run->start = now();
    run->freeBefore = engine_.availableCapacity();
    setIsRemoving(true);
    // A stop left over from earlier would otherwise end this run before its first chunk.
    setStopRequested(false);
    removeChunk(run);
}

// Sends one chunk and returns; the continuation calls in again once the answer is booked. The loop
// goes round without waiting only to change batches or to write off chunks that will not be sent.
// If the user stops during the first of four chunks of 25, that chunk is finished and the other 75
// items are reported as left.
void AppModel::removeChunk(const std::shared_ptr<Removal>& run) {
    while (run->batchIndex < run->batches.size()) {
        const auto& batch = run->batches[run->batchIndex];
        if (run->next >= batch.items.size()) {
            ++run->batchIndex;
            run->next = 0;
            continue;
        }
        const std::size_t size = chunkSize(batch.items.size());
        const auto first = batch.items.begin() + static_cast<std::ptrdiff_t>(run->next);
        const auto last =
            batch.items.begin() + static_cast<std::ptrdiff_t>(std::min(run->next + size, batch.items.size()));
        CandidateList chunk(first, last);
        // The position moves on before the answer comes, but batchIndex stays until the next call,
        // because applyChunk reads it to learn which batch the answer belongs to.
        run->next += chunk.size();

        // A failure takes precedence over a stop, both in the reason shown and in the count, so no
        // item is counted under both.
        if (stopRequested_ || run->failure) {
            const QString why = run->failure ? notRemovedText(*run->failure)
                                             : tr("Not removed: you stopped the cleanup",
                                                  "Cleanup report: item untouched because Stop was pressed");
            for (const auto& item : chunk) {
                run->reports.push_back(
                    {item.id, item.url.string(), item.bytes, ItemReport::Outcome::left, why});
            }
            run->leftAlone += static_cast<std::int64_t>(chunk.size());
            (run->failure ? run->leftByFailure : run->leftByStop) += static_cast<std::int64_t>(chunk.size());
            continue;
        }

        QString title = run->title;
        if (title.isEmpty()) {
            title = batch.toTrash ? tr("Moving to Trash") : tr("Deleting");
        }
        // The status shows the first item of the chunk as a sample of what is being worked on.
        setStatus(ScanStatus::makeBusy(title, QFile::decodeName(chunk.front().url.c_str())));
        watchFuture(this, engine_.remove(chunk, batch.mode),
                    [this, run, chunk](const QFuture<Wrenbase::RemovalResult>& removal) {
                        // An answer that never came counts as a removal that failed for every item.
                        applyChunk(run, removal.resultCount() > 0
                                            ? removal.result()
                                            : Wrenbase::RemovalResult{{}, {}, chunk, 0, std::nullopt});
                        removeChunk(run);
                    });
        return;
    }
    finishRemoval(run);
}

void AppModel::applyChunk(const std::shared_ptr<Removal>& run, const Wrenbase::RemovalResult& result) {
    // The result's trashed list holds the items that went in either mode, so the batch decides
    // whether their bytes count as trashed or deleted.
    const bool toTrash = run->batches[run->batchIndex].toTrash;
    (toTrash ? run->trashedBytes : run->deletedBytes) += totalBytes(result.trashed);
    run->leftAlone += static_cast<std::int64_t>(result.skipped.size() + result.failed.size());
    run->logFailures += result.logFailures;
    for (const auto& item : result.trashed) {
        run->removedIDs.insert(item.id);
        run->reports.push_back({item.id,
                                item.url.string(),
                                item.bytes,
                                toTrash ? ItemReport::Outcome::trashed : ItemReport::Outcome::deleted,
                                {}});
    }
    for (const auto& skipped : result.skipped) {
        const auto& item = skipped.candidate;
        run->reports.push_back({item.id, item.url.string(), item.bytes, ItemReport::Outcome::left,
                                removalReasonText(skipped.reason.code()).value_or(tr("Skipped"))});
    }
    if (result.failure) {
        // The first failure is kept and later ones do not replace it. It has to be set before the
        // loop over the failed items, which reads it for their text.
        run->failure = run->failure.value_or(QString::fromStdString(*result.failure));
        // Skipped items are not added here, as they have reasons of their own. With 1 skipped and
        // 2 failed, leftAlone grows by 3 and leftByFailure by 2.
        run->leftByFailure += static_cast<std::int64_t>(result.failed.size());
    }
    for (const auto& item : result.failed) {
        run->reports.push_back({item.id, item.url.string(), item.bytes, ItemReport::Outcome::left,
                                result.failure ? notRemovedText(*run->failure)
                                               : tr("Couldn't remove", "History status: removal failed")});
    }
    // Called for each chunk with only the items that went, so the model follows the removal as it
    // proceeds.
    applyRemoval(result.trashed, toTrash);
}

void AppModel::finishRemoval(const std::shared_ptr<Removal>& run) {
    // A stop that came while the last chunk was on its way left nothing: the removal ended, not stopped.
    setStopRequested(false);
    // Moving to the Trash needs no wait, as only deletion is expected to change free space. The
    // timer has the model as its context and does not fire once the model is gone.
    if (run->deletedBytes > 0) {
        // Free space is reported late by the file system after deleting.
        QTimer::singleShot(hooks_.settleDelay, this, [this, run] { completeRemoval(run); });
    } else {
        completeRemoval(run);
    }
}

void AppModel::completeRemoval(const std::shared_ptr<Removal>& run) {
    // What the removal freed is what it deleted for good (allocated sizes): the change in free space also
    // holds every other writer on the disk. Where free space grew by more, that is said beside it.
    const std::int64_t difference = engine_.availableCapacity() - run->freeBefore;
    const std::int64_t freed = run->deletedBytes;
    // These are set before the promise answers, because uninstallApp reads them in its
    // continuation.
    lastRemovalReports_ = run->reports;
    lastRemovalFreeBefore_ = run->freeBefore;
    lastRemovalFailure_ = run->failure;
    // Work ends before the promise is finished, so a caller can start another removal from its
    // continuation.
    endWork(run->trashedBytes + run->deletedBytes > 0);

    QStringList parts;
    if (run->leftByStop > 0) {
        parts << tr("Stopped.", "Notice after the user stopped a cleanup");
    }
    if (run->deletedBytes > 0) {
        parts << tr("Freed %1 on disk.").arg(formatBytes(freed));
        // With 2 GB deleted and free space up by 3 GB, both figures are given. Smaller growth, or
        // a drop caused by other writers, is not mentioned.
        if (difference > freed) {
            parts << tr("Free space grew by %1.", "Notice after a cleanup, when free space grew by more than "
                                                  "what was deleted; a byte size")
                         .arg(formatBytes(difference));
        }
    }
    if (run->trashedBytes > 0) {
        parts << trashNotice(run->trashedBytes);
    }
    // Each count under its own reason: what the stop or a failing log left is neither in use nor protected.
    QStringList left;
    // With 6 items left, 2 by a failure and 3 by the stop, 1 remains for this sentence. Items that
    // failed without a general failure are counted here too.
    if (const std::int64_t refused = run->leftAlone - run->leftByFailure - run->leftByStop; refused > 0) {
        left << tr("%n items were left alone because they are in use or protected.", nullptr,
                   static_cast<int>(refused));
    }
    if (run->leftByStop > 0) {
        left << tr("%n items were not removed because you stopped the cleanup.",
                   "Notice after the user stopped a cleanup; an item count",
                   static_cast<int>(run->leftByStop));
    }
    if (run->logFailures > 0) {
        left << tr("%n log entries could not be written.", nullptr, static_cast<int>(run->logFailures));
    }
    if (run->failure) {
        left << notRemovedText(*run->failure) + QLatin1Char('.');
    }
    // Kept apart from the full notice so that an uninstall can add these words to its own.
    lastRemovalLeftWords_ = left.join(QLatin1Char(' '));
    parts << left;
    setLastNotice(parts.isEmpty() ? tr("Nothing was removed.") : parts.join(QLatin1Char(' ')));
    // Comes after the notice is set, since setting it clears the button that this offer puts
    // there.
    if (run->trashedBytes > 0) {
        offerDeleteNow(run->start);
    }
    // A removal that moved everything to the Trash makes no report, and an earlier one stays in
    // place. The fresh id lets uninstallApp tell the two apart.
    if (run->showSummary && (run->deletedBytes > 0 || run->leftAlone > 0)) {
        setCleanupSummary(CleanupSummary{QUuid::createUuid(),
                                         freed,
                                         run->freeBefore,
                                         volume_.availableBytes,
                                         volume_.usableBytes(),
                                         run->trashedBytes,
                                         std::nullopt,
                                         run->reports,
                                         {}});
    }
    setIsRemoving(false);
    // The second figure counts trashed and deleted bytes together, so it is never less than the
    // freed bytes.
    run->promise.addResult(RemovalOutcome{freed, run->trashedBytes + run->deletedBytes, run->removedIDs});
    run->promise.finish();
}

} // namespace Spacewren
