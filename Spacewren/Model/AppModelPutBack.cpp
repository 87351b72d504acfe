/*
 * Carries out choices about single items and apps: putting a deleted item back, keeping a path
 * from now on, and uninstalling an app with its leftovers. Putting back corrects the category
 * sizes and folder map by the item's size and then reloads the history. Uninstalling runs two
 * removals in a row through removeCandidates, the app bundle first, and joins their notices and
 * reports into one. That joining relies on the lastRemoval fields and on cleanupSummary_, which
 * the second removal may overwrite, so the first one's values are copied in between.
 */
#include "Spacewren/Model/AppModel.h"

#include "Spacewren/Services/WatchFuture.h"

#include "Platform/Trash.h"
#include "Platform/URLPaths.h"
#include "Wrenbase/Removal/PutBack.h"

#include <QFile>

#include <algorithm>

namespace Spacewren {

// The returned future finishes without a value whether or not the item went back; the outcome
// reaches the user as a notice. The engine's failure is caught here and does not travel on to the
// caller.
QFuture<void> AppModel::putBack(const Wrenbase::DeletionLogEntry& entry) {
    // Held by a shared pointer because a QPromise cannot be copied, while the continuation
    // captures it by value.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    watchFuture(this, engine_.putBack(entry, history_), [this, entry, promise](const QFuture<void>& result) {
        bool restored = false;
        std::optional<QString> taken;
        try {
            QFuture<void> finished = result;
            finished.waitForFinished(); // rethrows the engine's failure
            // A cancelled future may finish without throwing, so it is checked separately and
            // counts as not restored.
            restored = !result.isCanceled();
        } catch (const Wrenbase::PutBackError& error) {
            // The file manager could not put it there either: say what stands in the way.
            if (error.kind() == Wrenbase::PutBackError::Kind::nameTaken) {
                taken = QString::fromUtf8(error.what());
            }
        } catch (const std::exception&) {
            restored = false;
        }
        if (restored) {
            const std::filesystem::path path(entry.path);
            // The size has to land in some category: a path the classifier does not know is
            // counted as system data.
            const Wrenbase::Category category =
                classifier_.classify(path).value_or(Wrenbase::Category::systemData);
            CategorySizes sizes = categories_;
            const auto trash = sizes.find(Wrenbase::Category::trash);
            const std::int64_t trashBytes = trash == sizes.end() ? 0 : trash->second;
            // The stored trash size may be smaller than the entry, so it stops at zero: 100 MB in
            // the Trash less a 300 MB item gives 0, not -200 MB.
            sizes[Wrenbase::Category::trash] = std::max<std::int64_t>(trashBytes - entry.bytes, 0);
            sizes[category] += entry.bytes;
            setCategories(sizes);
            // The folders it went back into are measured again, as after a removal.
            folderMap_->applyPutBack({{path, entry.bytes}});
            // The Trash folder's size shrinks only if the item lay directly in the home folder's
            // Trash. An entry without a trash path, or one from another Trash folder, leaves that
            // size alone.
            if (entry.trashPath &&
                FolderMap::pathKey(std::filesystem::path(*entry.trashPath).parent_path()) ==
                    FolderMap::pathKey(Platform::trashFolder(*hooks_.home))) {
                resizeTrashFolder(-entry.bytes);
            }
            setLastNotice(tr("Put back %1.", "Notice after restoring an item from the Trash; the item's name")
                              .arg(QFile::decodeName(path.filename().c_str())));
        } else if (taken) {
            setLastNotice(*taken);
        } else {
            setLastNotice(tr("Couldn't put it back. Finder can: open the Trash and choose Put Back."));
        }
        // Runs after a failure too, so the list is read afresh in either case.
        reloadHistory();
        promise->finish();
    });
    return done;
}

// Adds a path to the stored keep list once. The comparison is by exact text, so two spellings of
// one place count as two entries.
void AppModel::keepPath(const std::string& path) {
    std::vector<std::string> paths = settings_.keepPaths();
    if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
        return;
    }
    paths.push_back(path);
    settings_.setKeepPaths(paths);
}

// Besides storing the path, takes the candidate out of the current list and the selection, so that
// it is gone from both without a new scan. The suggestion is refreshed last, when the shorter list
// is in place.
void AppModel::alwaysKeep(const Wrenbase::CleanupCandidate& candidate) {
    keepPath(candidate.url.string());
    CandidateList remaining;
    std::copy_if(candidates_.begin(), candidates_.end(), std::back_inserter(remaining),
                 [&](const Wrenbase::CleanupCandidate& item) { return item.id != candidate.id; });
    setCandidates(remaining);
    IdentifierSet ticked = selection_;
    ticked.erase(candidate.id);
    setSelection(ticked);
    refreshSuggestion();
}

// Answers true once the whole bundle has gone, even if some leftovers stayed; those are named in
// the notice. If the bundle stays, the leftovers are not touched, so an app that is still
// installed keeps its data.
QFuture<bool> AppModel::uninstallApp(const WrenbaseDirect::InstalledApp& app,
                                     const CandidateList& candidates) {
    const QString title = tr("Uninstalling %1").arg(QString::fromStdString(app.name));
    // The notice and the report name the app: "Moved 1.2 GB to the Trash" alone does not say what went.
    const QString uninstalled =
        tr("Uninstalled %1.", "Notice and cleanup report after uninstalling; the app's name")
            .arg(QString::fromStdString(app.name));
    const std::filesystem::path bundlePath = Platform::standardizedPath(app.url);
    CandidateList bundle;
    CandidateList rest;
    // Both sides are standardized so that a different spelling of the bundle's path still matches.
    // A missed match would put the app among the leftovers.
    for (const auto& candidate : candidates) {
        (Platform::standardizedPath(candidate.url) == bundlePath ? bundle : rest).push_back(candidate);
    }
    const Wrenbase::Date start = now();
    // A removal may end without making a report, and then an older one still stands. Comparing ids
    // later tells a new report from that older one.
    const std::optional<QUuid> priorReport =
        cleanupSummary_ ? std::optional(cleanupSummary_->id) : std::nullopt;

    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> done = promise->future();
    const auto answer = [promise](bool value) {
        promise->addResult(value);
        promise->finish();
    };

    watchFuture(
        this, removeCandidates(bundle, title, std::nullopt, true, true),
        [this, bundle, rest, title, start, answer, uninstalled,
         priorReport](const QFuture<RemovalOutcome>& firstRun) {
            const RemovalOutcome first = firstRun.resultCount() > 0 ? firstRun.result() : RemovalOutcome{};
            // all_of is true for an empty list, so the empty bundle is ruled out first: with no
            // candidate matching the app, the answer is false.
            const bool bundleWent =
                !bundle.empty() && std::all_of(bundle.begin(), bundle.end(), [&](const auto& item) {
                    return first.removedIDs.contains(item.id);
                });
            if (!bundleWent) {
                answer(false);
                return;
            }
            if (rest.empty()) {
                nameUninstalledApp(uninstalled, first.removed, start, priorReport);
                answer(true);
                return;
            }
            // The second removal overwrites these fields when it completes, so they are copied
            // before it starts.
            const std::vector<ItemReport> firstItems = lastRemovalReports_;
            const std::int64_t firstFreeBefore = lastRemovalFreeBefore_;
            const std::optional<QUuid> firstReport =
                cleanupSummary_ ? std::optional(cleanupSummary_->id) : std::nullopt;
            watchFuture(this, removeCandidates(rest, title, std::nullopt, true, true),
                        [this, first, start, answer, firstItems, firstFreeBefore, firstReport,
                         uninstalled](const QFuture<RemovalOutcome>& secondRun) {
                            const RemovalOutcome second =
                                secondRun.resultCount() > 0 ? secondRun.result() : RemovalOutcome{};
                            // One uninstall, one report: the app itself went in the first removal.
                            if (cleanupSummary_ && (!firstReport || cleanupSummary_->id != *firstReport)) {
                                // Adds the first removal to the second one's report. The removed
                                // bytes include the freed ones, so the difference is what went to
                                // the Trash: 500 MB removed with 100 MB freed adds 400 MB. Free
                                // space before is taken from the first removal, as the uninstall
                                // began there.
                                CleanupSummary whole = *cleanupSummary_;
                                whole.freed += first.freed;
                                whole.trashed += first.removed - first.freed;
                                whole.freeBefore = firstFreeBefore;
                                whole.items.insert(whole.items.begin(), firstItems.begin(), firstItems.end());
                                whole.heading = uninstalled;
                                setCleanupSummary(whole);
                            }
                            // This replaces the notice the second removal set, which covered the
                            // leftovers alone; the sizes of both removals are added up here.
                            QString notice =
                                uninstalled + QLatin1Char(' ') + trashNotice(first.removed + second.removed);
                            // What the leftovers' removal left, each under the reason that applied.
                            if (!lastRemovalLeftWords_.isEmpty()) {
                                notice += QLatin1Char(' ') + lastRemovalLeftWords_;
                            }
                            setLastNotice(notice);
                            // Must follow the notice, since setting a notice clears its button.
                            // The start time was taken before the first removal.
                            offerDeleteNow(start);
                            answer(true);
                        });
        });
    return done;
}

// An uninstall of the app alone: its removal's notice and report, led by the app's name.
void AppModel::nameUninstalledApp(const QString& uninstalled, std::int64_t removed, Wrenbase::Date start,
                                  std::optional<QUuid> priorReport) {
    // With an unchanged id the report belongs to earlier work and keeps its heading.
    if (cleanupSummary_ && (!priorReport || cleanupSummary_->id != *priorReport)) {
        CleanupSummary named = *cleanupSummary_;
        named.heading = uninstalled;
        setCleanupSummary(named);
    }
    // Setting the notice clears its button: the Delete now offer is made again.
    const bool offered = noticeAction_.has_value();
    // The removal's own notice is kept behind the app's name; without one, the name stands alone.
    setLastNotice(lastNotice_ ? uninstalled + QLatin1Char(' ') + *lastNotice_ : uninstalled);
    if (offered && removed > 0) {
        offerDeleteNow(start);
    }
}

} // namespace Spacewren
