/*
 * Deletes for good what lies in the Trash, either the logged items a filter picks (purge) or
 * everything (emptyTrash). Both run inside the gate: beginWork must have succeeded before they
 * start, and each path ends in endWork, without which no later work could begin. When bytes are
 * gone, the Trash category and the folder map are lowered before endWork, which rebuilds the
 * suggestion from those sizes. Emptying has a second stage, finishEmptying, that runs after a
 * delay to compare free space.
 */
#include "Spacewren/Model/AppModel.h"

#include "Spacewren/Services/WatchFuture.h"

#include "Platform/Trash.h"
#include "Wrenbase/Removal/TrashError.h"
#include "Wrenbase/Scan/ByteFormat.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace Spacewren {

void AppModel::scheduleTrashPurge() {
    const double keepDays = settings_.trashKeepDays();
    // Zero or less turns the purge off. Written as a negated test so that NaN is turned away too.
    if (!(keepDays > 0)) {
        return;
    }
    const Wrenbase::Date attempt = now();
    // An attempt exactly one spacing after the last still waits.
    if (lastTrashPurge_ && attempt - *lastTrashPurge_ <= trashPurgeSpacing) {
        return;
    }
    // Counted before the gate: an attempt it turns away also waits for the next hour.
    lastTrashPurge_ = attempt;
    // The days become negative seconds: 30 days give -2,592,000, so the cutoff lies 30 days before
    // now. Fractions count, as 1.5 days give -129,600.
    const Wrenbase::Date cutoff = attempt + std::chrono::duration_cast<Wrenbase::Date::duration>(
                                                Wrenbase::Seconds(keepDays * -86'400.0));
    if (!beginWork()) {
        return;
    }
    // The comparison is strict: an entry dated exactly at the cutoff is kept.
    purge([cutoff](const Wrenbase::DeletionLogEntry& entry) { return entry.date < cutoff; }, true);
}

// Takes the gate for the caller and hands it on to purge, which releases it. With `quiet`, neither
// the busy status nor the closing notice is shown.
void AppModel::deleteTrashedForGood(DiskEngine::PurgePredicate filter, bool quiet) {
    if (!beginWork()) {
        return;
    }
    if (!quiet) {
        setStatus(ScanStatus::makeBusy(tr("Deleting"), trashFolderPath()));
    }
    purge(std::move(filter), quiet);
}

// Expects the gate to be held already, and releases it through endWork when the future is done.
void AppModel::purge(DiskEngine::PurgePredicate filter, bool quiet) {
    watchFuture(
        this, engine_.purgeTrashed(std::move(filter)),
        [this, quiet](const QFuture<DiskEngine::Purged>& done) {
            // A future without a result is replaced by a default Purged, so the code below still
            // reaches endWork.
            const DiskEngine::Purged purged = done.resultCount() > 0 ? done.result() : DiskEngine::Purged{};
            if (purged.bytes > 0) {
                auto sizes = categories_;
                auto& trash = sizes[Wrenbase::Category::trash];
                // Held at zero because the known figure can be older than the deletion: 3 GB known
                // and 5 GB purged gives 0, not -2 GB.
                trash = std::max<std::int64_t>(trash - purged.bytes, 0);
                setCategories(sizes);
                resizeTrashFolder(-purged.bytes);
            }
            // The count decides, not the bytes, so deleting an empty file is a change as well.
            endWork(purged.count > 0);
            if (quiet) {
                return;
            }
            if (purged.count > 0) {
                setLastNotice(tr("Deleted %1 from the Trash.").arg(formatBytes(purged.bytes)));
            } else {
                setLastNotice(tr("Nothing was deleted: those items are no longer in the Trash, or could not "
                                 "be deleted.",
                                 "Notice after Delete now found none of the items it was to delete"));
            }
        });
}

void AppModel::emptyTrash(bool showSummary) {
    if (!beginWork()) {
        return;
    }
    setStatus(ScanStatus::makeBusy(tr("Emptying the Trash"), trashFolderPath()));
    // Read before anything is deleted; finishEmptying subtracts it from the later reading.
    const std::int64_t before = engine_.availableCapacity();
    // Stays empty when no size for the Trash is known, which the engine can tell apart from a
    // known 0.
    std::optional<std::int64_t> known;
    if (auto trash = categories_.find(Wrenbase::Category::trash); trash != categories_.end()) {
        known = trash->second;
    }

    // Shared end of both error paths below. It has to call endWork, as finishEmptying is not
    // reached after an error.
    auto failed = [this](const QString& description, bool automationDenied) {
        // Spacewren empties the Trash itself, not the file manager: the notice says what failed, the error
        // why.
        setLastNotice(tr("The Trash couldn't be emptied: %1").arg(description));
        // What stayed is said on the Trash page as it now is.
        refreshTrashLeftAlone();
        if (automationDenied) {
            QPointer<AppModel> model(this);
            setNoticeAction(NoticeAction{
                tr("Open Settings", "Button next to the notice: open the Automation privacy list"), [model] {
                    if (model) {
                        model->hooks_.openPrivacySettings(QStringLiteral("Automation"));
                    }
                }});
        }
        endWork(false);
    };

    watchFuture(this, engine_.emptyTrash(known),
                [this, before, showSummary, failed](const QFuture<DiskEngine::Emptied>& done) {
                    DiskEngine::Emptied emptied;
                    try {
                        // result() rethrows an exception stored in the future. Handlers are tried
                        // in order, so TrashError stands first to have its kind read.
                        emptied = done.result();
                    } catch (const Wrenbase::TrashError& error) {
                        failed(QString::fromUtf8(error.what()),
                               error.kind() == Wrenbase::TrashError::Kind::automationDenied);
                        return;
                    } catch (const std::exception& error) {
                        failed(QString::fromUtf8(error.what()), false);
                        return;
                    }
                    // What stays was never in the figure (or could not be deleted after all): nothing
                    // left there is for emptying to delete.
                    auto sizes = categories_;
                    sizes[Wrenbase::Category::trash] = 0;
                    setCategories(sizes);
                    // The folders above the Trash lose what it held, or what went when part of it stays.
                    const auto& known = folderMap_->sizes();
                    const auto trashFolder =
                        known.find(FolderMap::pathKey(Platform::trashFolder(*hooks_.home)));
                    // The folder map may disagree with the deleted bytes. With the Trash at 8 GB
                    // in the map and 7 GB deleted, an emptied Trash takes off the full 8 GB; if
                    // items stayed, min(8, 7) takes off 7 GB and leaves 1 GB. A Trash folder
                    // missing from the map falls back to the deleted bytes.
                    std::int64_t gone = emptied.bytes;
                    if (trashFolder != known.end()) {
                        gone = emptied.leftAlone.empty() ? trashFolder->second
                                                         : std::min(trashFolder->second, emptied.bytes);
                    }
                    resizeTrashFolder(-gone);
                    // Free space is reported late by the file system after deleting.
                    QTimer::singleShot(hooks_.settleDelay, this,
                                       [this, before, showSummary, emptied = std::move(emptied)] {
                                           // The gate stays closed during the delay, since endWork
                                           // is first called in there; a scan or another cleanup
                                           // would disturb the comparison of free space.
                                           finishEmptying(emptied, before, showSummary);
                                       });
                });
}

// Asks the engine asynchronously. Each request raises the generation, so when several overlap only
// the newest answer is applied; one without a result leaves the list as it was.
void AppModel::refreshTrashLeftAlone() {
    const qint64 generation = ++trashLeftAloneGeneration_;
    watchFuture(this, engine_.trashFoldersLeftAlone(),
                [this, generation](const QFuture<std::vector<std::string>>& done) {
                    if (generation != trashLeftAloneGeneration_ || done.resultCount() == 0) {
                        return;
                    }
                    QStringList texts;
                    for (const std::string& text : done.result()) {
                        texts << QString::fromStdString(text);
                    }
                    setTrashLeftAlone(texts);
                });
}

void AppModel::finishEmptying(const DiskEngine::Emptied& emptied, std::int64_t freeBefore, bool showSummary) {
    // What emptying freed is what it deleted (allocated sizes, as logged): the change in free space also
    // holds every other writer on the disk. Where free space grew by more, that is said beside it.
    const std::int64_t freed = std::max<std::int64_t>(emptied.bytes, 0);
    // With 7 GB freed, a rise from 50 to 59 GB (9 GB) adds the second sentence, while a rise of 5
    // GB leaves only the first.
    const std::int64_t difference = engine_.availableCapacity() - freeBefore;
    QStringList parts;
    parts << tr("Freed %1 on disk.").arg(formatBytes(freed));
    if (difference > freed) {
        parts << tr("Free space grew by %1.", "Notice after a cleanup, when free space grew by more than "
                                              "what was deleted; a byte size")
                     .arg(formatBytes(difference));
    }
    for (const std::string& leftAlone : emptied.leftAlone) {
        parts << QString::fromStdString(leftAlone);
    }
    if (!emptied.logged) {
        parts << tr("History couldn't record it.",
                    "Appended after emptying the Trash when the History log write failed");
    }
    setLastNotice(parts.join(QLatin1Char(' ')));
    // What emptying left alone is what the Trash page says before the next emptying.
    QStringList leftAlone;
    for (const std::string& text : emptied.leftAlone) {
        leftAlone << QString::fromStdString(text);
    }
    // Makes refreshTrashLeftAlone drop an answer still under way, which would otherwise replace
    // this newer list.
    ++trashLeftAloneGeneration_;
    setTrashLeftAlone(leftAlone);
    // Has to come before the summary: it reads the volume again, and the summary takes its free
    // and usable bytes from volume_.
    endWork(true);
    if (showSummary && freed > 0) {
        setCleanupSummary(CleanupSummary{QUuid::createUuid(),
                                         freed,
                                         freeBefore,
                                         volume_.availableBytes,
                                         volume_.usableBytes(),
                                         0,
                                         std::nullopt,
                                         {},
                                         {}});
    }
}

} // namespace Spacewren
