/*
 * Runs one duplicate search at a time, keeps its groups with the paths selected for removal, and
 * moves the selected copies to the Trash. A search goes from start() through the engine's future
 * to finished(), which replaces groups and selection together. A removal goes from
 * trashSelectedCopies() through the app model to applyRemoval(), which takes out only what was
 * really removed. In every group sent for removal at least one file stays unselected: toggleCopy()
 * guards this as the user ticks, and trashSelectedCopies() checks it again.
 */
#include "Spacewren/Services/DuplicateSearch.h"

#include "Platform/URLPaths.h"
#include "Spacewren/Services/CandidateRemoving.h"
#include "Spacewren/Services/DiskEngine.h"
#include "Spacewren/Services/ObservedValue.h"
#include "Spacewren/Services/WatchFuture.h"

#include <QPromise>

#include <algorithm>
#include <exception>

namespace Spacewren {

using Wrenbase::CleanupCandidate;
using Wrenbase::DuplicateFile;
using Wrenbase::DuplicateGroup;

// One search, shared by task_ and the callback watching its future, so the callback can still read
// its own flag after task_ has moved on to another search.
struct DuplicateSearch::Task {
    QFuture<DuplicateGroups> future;
    // Set by cancel() and by the next start(): the result, even one already on its way, is never applied.
    bool cancelled = false;
};

namespace {

const std::string& pathOf(const DuplicateFile& file) {
    return file.url.native();
}

} // namespace

DuplicateSearch::DuplicateSearch(QObject* parent) : QObject(parent) {}

DuplicateSearch::~DuplicateSearch() {
    if (task_) {
        task_->cancelled = true;
        task_->future.cancel();
    }
}

void DuplicateSearch::setGroups(OptionalDuplicateGroups groups) {
    assignObserved(this, groups_, std::move(groups), &DuplicateSearch::groupsChanged);
}

void DuplicateSearch::setSearching(bool searching) {
    assignObserved(this, isSearching_, searching, &DuplicateSearch::isSearchingChanged);
}

void DuplicateSearch::setSelection(DuplicateSelection selection) {
    assignObserved(this, selection_, std::move(selection), &DuplicateSearch::selectionChanged);
}

// Still returns the future after the search has finished; absent only before the first start() and
// after cancel().
std::optional<QFuture<DuplicateGroups>> DuplicateSearch::task() const {
    if (!task_) {
        return std::nullopt;
    }
    return task_->future;
}

// Replaces a running search instead of waiting for it. Groups and selection of the previous search
// stay in place until the new one finishes.
void DuplicateSearch::start(DiskEngine& engine) {
    if (task_) {
        task_->cancelled = true;
        task_->future.cancel();
    }
    setSearching(true);
    auto task = std::make_shared<Task>();
    task->future = engine.findDuplicates();
    task_ = task;
    emit taskChanged();
    watchFuture(this, task->future, [this, task](const QFuture<DuplicateGroups>&) { finished(task); });
}

void DuplicateSearch::finished(const std::shared_ptr<Task>& task) {
    // A replaced search must leave without touching anything: isSearching_ already belongs to its
    // successor.
    if (task->cancelled || task->future.isCanceled()) {
        return;
    }
    DuplicateGroups found;
    try {
        // A finished future may hold no result, and result() must not be asked for one then;
        // `found` stays empty and the search ends with no groups.
        if (task->future.resultCount() > 0) {
            found = task->future.result();
        }
    } catch (const std::exception&) {
        // The engine's search does not fail; should it, it found nothing.
    }
    DuplicateSelection selection;
    // Preselects the copies in the first `preselectedGroups` groups only. File 0 is skipped as the
    // suggested keeper, so a group A, B, C gets B and C selected.
    for (std::size_t g = 0; g < std::min(found.size(), preselectedGroups); ++g) {
        for (std::size_t f = 1; f < found[g].files.size(); ++f) {
            selection.insert(pathOf(found[g].files[f]));
        }
    }
    setGroups(std::move(found));
    setSelection(std::move(selection));
    // Marked as over last, when the new groups and selection are already in place.
    setSearching(false);
}

void DuplicateSearch::cancel() {
    if (task_) {
        task_->cancelled = true;
        task_->future.cancel();
        task_.reset();
        emit taskChanged();
    }
    setSearching(false);
}

// Deselecting always works; selecting needs another file of the group that is still unselected.
// With A, B, C and both B and C selected, toggling A changes nothing, because no copy would be
// left.
void DuplicateSearch::toggleCopy(const DuplicateFile& file, const std::vector<DuplicateFile>& groupFiles) {
    const std::string& path = pathOf(file);
    DuplicateSelection selection = selection_;
    if (selection.erase(path) == 0) {
        for (const DuplicateFile& other : groupFiles) {
            if (pathOf(other) == path) {
                continue;
            }
            if (!selection.contains(pathOf(other))) {
                selection.insert(path);
                break;
            }
        }
    }
    setSelection(std::move(selection));
}

void DuplicateSearch::deselectCopy(const std::filesystem::path& url) {
    DuplicateSelection selection = selection_;
    selection.erase(url.native());
    setSelection(std::move(selection));
}

std::int64_t DuplicateSearch::selectedBytes() const {
    if (!groups_) {
        return 0;
    }
    std::int64_t total = 0;
    for (const DuplicateGroup& group : *groups_) {
        for (const DuplicateFile& file : group.files) {
            // Selected paths that belong to no current group add nothing to the total.
            if (selection_.contains(pathOf(file))) {
                total += file.reclaimable;
            }
        }
    }
    return total;
}

std::int64_t DuplicateSearch::reclaimableBytes() const {
    if (!groups_) {
        return 0;
    }
    std::int64_t total = 0;
    for (const DuplicateGroup& group : *groups_) {
        total += group.reclaimableBytes();
    }
    return total;
}

// Builds removal candidates group by group and hands them to the model in one removal. The
// returned future finishes after the groups are updated, and also when the removal fails.
QFuture<void> DuplicateSearch::trashSelectedCopies(CandidateRemoving& model) {
    if (!groups_) {
        return QtFuture::makeReadyFuture();
    }
    std::vector<CleanupCandidate> candidates;
    for (const DuplicateGroup& group : *groups_) {
        std::set<std::filesystem::path> chosen;
        for (const DuplicateFile& file : group.files) {
            if (selection_.contains(pathOf(file))) {
                chosen.insert(file.url);
            }
        }
        if (chosen.empty()) {
            continue;
        }
        // The keeper is the first unselected file, not necessarily the first of the group: with A
        // and B of A, B, C selected, C is kept. A group with no file left over is skipped whole.
        auto kept = std::find_if(group.files.begin(), group.files.end(),
                                 [&](const DuplicateFile& file) { return !chosen.contains(file.url); });
        if (kept == group.files.end()) {
            continue;
        }
        for (CleanupCandidate& candidate :
             group.removalCandidates(kept->url, chosen, [&model](const std::filesystem::path& url) {
                 // Reads each stamp from the disk at this moment, so a file changed since the
                 // search can be told apart.
                 return model.engine().fileStamp(url);
             })) {
            candidates.push_back(std::move(candidate));
        }
    }
    if (candidates.empty()) {
        // What the search found has changed; show the disk as it is now.
        start(model.engine());
        // Ready at once; it does not wait for the new search.
        return QtFuture::makeReadyFuture();
    }

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<RemovalOutcome> removal =
        model.removeCandidates(candidates, tr("Moving copies to the Trash"), std::nullopt, true, true);
    // The callback takes its own copy of the candidates, because it runs after this function has
    // returned and must map removed ids back to paths.
    watchFuture(this, removal, [this, done, candidates](const QFuture<RemovalOutcome>& outcome) {
        std::set<std::string> removed;
        try {
            if (!outcome.isCanceled() && outcome.resultCount() > 0) {
                removed = outcome.result().removedIDs;
            }
        } catch (const std::exception&) {
            // A removal that failed as a whole removed nothing we know of.
        }
        // Applied before the promise finishes, so whoever waits on the future finds the groups
        // already updated.
        applyRemoval(candidates, removed);
        done->finish();
    });
    return done->future();
}

void DuplicateSearch::applyRemoval(const std::vector<CleanupCandidate>& candidates,
                                   const std::set<std::string>& ids) {
    std::set<std::filesystem::path> removed;
    for (const CleanupCandidate& candidate : candidates) {
        if (ids.contains(candidate.id)) {
            // Both sides are compared in standardized form, so a candidate whose path is spelled
            // differently still matches its file.
            removed.insert(Platform::standardizedPath(candidate.url));
        }
    }
    // With nothing removed, groups and selection stay as they are.
    if (removed.empty() || !groups_) {
        return;
    }
    DuplicateGroups remaining;
    std::set<std::string> paths;
    for (const DuplicateGroup& group : *groups_) {
        DuplicateGroup left{group.id, group.size, {}};
        for (const DuplicateFile& file : group.files) {
            if (!removed.contains(Platform::standardizedPath(file.url))) {
                left.files.push_back(file);
            }
        }
        // A single remaining file is no longer a duplicate: removing B from A, B drops the group,
        // while removing B from A, B, C keeps it with A and C.
        if (left.files.size() >= 2) {
            for (const DuplicateFile& file : left.files) {
                paths.insert(pathOf(file));
            }
            remaining.push_back(std::move(left));
        }
    }
    DuplicateSelection selection;
    // Keeps only selected paths whose group survived, so neither removed files nor members of
    // dropped groups stay selected.
    for (const std::string& path : selection_) {
        if (paths.contains(path)) {
            selection.insert(path);
        }
    }
    setGroups(std::move(remaining));
    setSelection(std::move(selection));
}

} // namespace Spacewren
