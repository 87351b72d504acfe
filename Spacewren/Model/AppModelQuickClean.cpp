/*
 * Picks the junk that a quick clean may take, and turns the current suggestion into an action.
 * Caches and logs are cleaned directly through removeCandidates, the Trash is confirmed or opened,
 * and the other kinds lead to the section where the user decides.
 */
#include "Spacewren/Model/AppModel.h"

#include "Spacewren/Services/WatchFuture.h"

#include "Wrenbase/Removal/RemovalChoice.h"

namespace Spacewren {

CandidateList AppModel::quickCleanCandidates() const {
    CandidateList chosen;
    const auto junk = grouped_.find(AppSection::junk);
    // With no junk group the result is empty, and removeCandidates then ends without taking up
    // work.
    if (junk == grouped_.end()) {
        return chosen;
    }
    for (const auto& candidate : junk->second) {
        if (Wrenbase::RemovalChoice::quickCleanTakes(candidate)) {
            chosen.push_back(candidate);
        }
    }
    return chosen;
}

QFuture<AppModel::RemovalOutcome> AppModel::clearCaches(const CandidateList& candidates, bool showSummary) {
    // No mode is given, so the cleaning mode from the settings applies.
    return removeCandidates(candidates, tr("Clearing caches"), std::nullopt, false, showSummary);
}

void AppModel::performSuggestion() {
    if (!suggestion_ || !suggestion_->actionTitle || isWorking_) {
        return;
    }
    using Kind = Wrenbase::CleanupKind;
    switch (suggestion_->kind) {
    case Kind::appCaches:
    case Kind::logs: {
        // Both kinds clean everything quickCleanCandidates picks, not just the suggested kind. The
        // list is fixed now, while the removal itself starts from the event loop after this call
        // has returned.
        const CandidateList chosen = quickCleanCandidates();
        QMetaObject::invokeMethod(
            this, [this, chosen] { clearCaches(chosen, true); }, Qt::QueuedConnection);
        return;
    }
    case Kind::tempFiles:
        select(AppSection::junk);
        return;
    case Kind::developerJunk:
    case Kind::aiModels:
        select(AppSection::developer);
        return;
    case Kind::installers:
        select(AppSection::installers);
        return;
    case Kind::appLeftovers:
        select(AppSection::leftovers);
        return;
    case Kind::largeFiles:
        select(AppSection::largeFiles);
        return;
    case Kind::duplicates:
        select(AppSection::duplicates);
        return;
    case Kind::deviceBackup:
        select(AppSection::cloud);
        return;
    case Kind::trash:
        // The direct distribution asks for confirmation before emptying; any other only opens the
        // Trash and reports if that fails.
        if (engine_.distribution() == Wrenbase::Distribution::direct) {
            setConfirmEmptyTrash(true);
        } else if (!engine_.openTrash()) {
            setLastNotice(tr("Finder couldn't open the Trash."));
        }
        return;
    }
}

} // namespace Spacewren
