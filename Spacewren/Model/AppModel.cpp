/*
 * Holds the model's state, announces its changes and derives the figures per section from the
 * candidate list. Most setters go through `assign`, which stays silent for an equal value and also
 * reports a change of `isBusy`. `setCandidates` leads into `regroup`, which rebuilds the groups
 * and their byte sums and unticks refused items; `sectionBytes` and `sectionIsPending` read the
 * outcome. The seeded ids are kept twice, as an ordered set and as a hashed index of views into
 * it, and both must change together. At start-up the constructor prepares a notice that waits
 * until the onboarding is over and the first scan has started.
 */
#include "Spacewren/Model/AppModel.h"

#include "Spacewren/Desktop/DBusNotificationCenter.h"
#include "Spacewren/Services/LiveFolderSource.h"
#include "Spacewren/Services/SettingsTable.h"
#include "Spacewren/Services/WatchFuture.h"
#include "Spacewren/Services/WorkPool.h"

#include "Platform/Trash.h"
#include "Platform/UserFolders.h"
#include "Wrenbase/Scan/RealHome.h"

#include <QFile>

#include <concepts>

namespace Spacewren {

namespace fs = std::filesystem;

namespace {

// The key the onboarding writes when the user declines Full Disk Access.

fs::path defaultApplicationSupportDirectory(const fs::path& home) {
    return Platform::dataFolder(home) / "Spacewren";
}

// Fills each hook the caller left empty, so the model can call them without checking. `home` must
// be settled before `applicationSupportDirectory`, whose default is built from it. Without an
// access hook, access counts as granted.
AppModel::Hooks completed(AppModel::Hooks hooks) {
    if (!hooks.hasFullDiskAccess) {
        hooks.hasFullDiskAccess = [] { return true; };
    }
    if (!hooks.openPrivacySettings) {
        hooks.openPrivacySettings = [](const QString&) {};
    }
    if (!hooks.openURL) {
        hooks.openURL = [](const QUrl&) {};
    }
    if (!hooks.notificationCenter) {
        hooks.notificationCenter = std::make_shared<DBusNotificationCenter>();
    }
    if (!hooks.home) {
        hooks.home = Wrenbase::RealHome::url();
    }
    if (!hooks.applicationSupportDirectory) {
        hooks.applicationSupportDirectory = defaultApplicationSupportDirectory(*hooks.home);
    }
    if (!hooks.now) {
        hooks.now = [] { return std::chrono::system_clock::now(); };
    }
    return hooks;
}

} // namespace

// Stores first and emits afterwards, so a listener reads the new value. `isBusy` is worked out
// rather than set, so it is compared before and after: whichever member influences it,
// `isBusyChanged` follows that member's own signal.
template <typename T> void AppModel::assign(T& member, const T& value, void (AppModel::*changed)()) {
    if constexpr (std::equality_comparable<T>) {
        if (member == value) {
            return;
        }
    }
    const bool wasBusy = isBusy();
    member = value;
    emit(this->*changed)();
    if (isBusy() != wasBusy) {
        emit isBusyChanged();
    }
}

// Members are initialised in the order of the class, where `hooks_` comes first; `notifier_` and
// `classifier_` therefore see the completed hooks. `engine` and `settings` are kept as references
// and must outlive the model, and so must a `folderMap` passed in unless its parent is the model.
AppModel::AppModel(DiskEngine& engine, AppSettings& settings, FolderMap* folderMap, Hooks hooks,
                   QObject* parent)
    : QObject(parent), hooks_(completed(std::move(hooks))), engine_(engine), settings_(settings),
      folderMap_(folderMap), duplicates_(new DuplicateSearch(this)),
      notifier_(hooks_.notificationCenter, hooks_.now), classifier_(*hooks_.home) {
    isDemo_ = hooks_.isDemo;
    // A demo counts as having access without asking the hook; `refreshAccess` and
    // `finishOnboarding` leave its flag alone too.
    hasAccess_ = isDemo_ ? true : probeAccess();
    // Only the map made here gets the model as its parent and is deleted with it.
    if (!folderMap_) {
        folderMap_ =
            new FolderMap(*hooks_.home, std::make_shared<LiveFolderSource>(),
                          *hooks_.applicationSupportDirectory / "folder-baseline.json", std::nullopt, this);
    }
    volume_ = engine_.volumeUsage();
    if (const auto& backup = settings_.settingsBackup()) {
        // Not shown yet: the onboarding may cover the window, and the first scan start clears the notice
        // line.
        startupNotice_ =
            backup->empty()
                ? tr("Spacewren couldn't read its settings, so every setting is back to its default, and it "
                     "couldn't save a copy of the old ones.")
                : tr("Spacewren couldn't read its settings, so every setting is back to its default; the old "
                     "ones were saved as %1.",
                     "Notice at start-up; the file name of the copy")
                      .arg(QFile::decodeName(backup->filename().c_str()));
    }
    reloadHistory();
    // Both settings can change which items a removal refuses, so either one has the current list
    // judged again.
    connect(&settings_, &AppSettings::keepPathsChanged, this, &AppModel::rejudgeRefusals);
    connect(&settings_, &AppSettings::disabledProtectionsChanged, this, &AppModel::rejudgeRefusals);
}

AppModel::~AppModel() = default;

void AppModel::rejudgeRefusals() {
    // Counted up even when the list is empty, so an answer still under way for an earlier list is
    // outdated from here on.
    const qint64 generation = ++refusalGeneration_;
    if (candidates_.empty()) {
        return;
    }
    // The callback compares this copy with the list of that moment. Without it, a late answer
    // could bring back items that a scan or a removal has since taken out.
    const CandidateList judged = candidates_;
    watchFuture(this, engine_.judgeStandingRefusals(judged),
                [this, generation, judged](const QFuture<CandidateList>& done) {
                    // `resultCount()` is 0 when the future finished without a result, and calling
                    // `result()` then would not be valid.
                    if (generation != refusalGeneration_ || done.resultCount() == 0 ||
                        candidates_ != judged) {
                        return;
                    }
                    // Going through the setter also regroups, so newly refused items lose their
                    // tick and no longer count in the sums.
                    setCandidates(done.result());
                });
}

Wrenbase::Date AppModel::now() const {
    return hooks_.now();
}

bool AppModel::probeAccess() const {
    return hooks_.hasFullDiskAccess();
}

QString AppModel::trashFolderPath() const {
    return QFile::decodeName(Platform::trashFolder(*hooks_.home).c_str());
}

void AppModel::setFillRate(const Wrenbase::FillRateMonitor& value) {
    assign(fillRate_, value, &AppModel::fillRateChanged);
}
void AppModel::setVolume(const Wrenbase::VolumeUsage& value) {
    assign(volume_, value, &AppModel::volumeChanged);
}
// Takes the whole map: to change one category, copy `categories()`, alter the entry and pass the
// copy back.
void AppModel::setCategories(const Spacewren::CategorySizes& value) {
    assign(categories_, value, &AppModel::categoriesChanged);
}
// Derived from the candidates, like the byte sums below: the next `setCandidates` overwrites
// whatever is set here.
void AppModel::setGrouped(const Spacewren::GroupedCandidates& value) {
    assign(grouped_, value, &AppModel::groupedChanged);
}
void AppModel::setGroupedBytes(const Spacewren::SectionSizes& value) {
    assign(groupedBytes_, value, &AppModel::groupedBytesChanged);
}
void AppModel::setUnreadable(const Spacewren::CategorySet& value) {
    assign(unreadable_, value, &AppModel::unreadableChanged);
}
void AppModel::setHasAccess(bool value) {
    assign(hasAccess_, value, &AppModel::hasAccessChanged);
}
void AppModel::setPartial(const Spacewren::CategorySet& value) {
    assign(partial_, value, &AppModel::partialChanged);
}
void AppModel::setStatus(const Spacewren::ScanStatus& value) {
    assign(status_, value, &AppModel::statusChanged);
}
void AppModel::setIsScanning(bool value) {
    assign(isScanning_, value, &AppModel::isScanningChanged);
}
void AppModel::setIsWorking(bool value) {
    assign(isWorking_, value, &AppModel::isWorkingChanged);
}
void AppModel::setIsRemoving(bool value) {
    assign(isRemoving_, value, &AppModel::isRemovingChanged);
}
void AppModel::setStopRequested(bool value) {
    assign(stopRequested_, value, &AppModel::stopRequestedChanged);
}
void AppModel::setIsAutopilotRunning(bool value) {
    assign(isAutopilotRunning_, value, &AppModel::isAutopilotRunningChanged);
}
void AppModel::setHasScanned(bool value) {
    assign(hasScanned_, value, &AppModel::hasScannedChanged);
}
void AppModel::setLeadingEdge(const Spacewren::OptionalCategory& value) {
    assign(leadingEdge_, value, &AppModel::leadingEdgeChanged);
}
void AppModel::setSuggestion(const Spacewren::OptionalSuggestion& value) {
    assign(suggestion_, value, &AppModel::suggestionChanged);
}
void AppModel::setNoticeAction(const Spacewren::OptionalNoticeAction& value) {
    assign(noticeAction_, value, &AppModel::noticeActionChanged);
}
void AppModel::setPermanentDeletion(const Spacewren::OptionalPermanentDeletion& value) {
    assign(permanentDeletion_, value, &AppModel::permanentDeletionChanged);
}
void AppModel::setCleanTick(qint64 value) {
    assign(cleanTick_, value, &AppModel::cleanTickChanged);
}
void AppModel::setLastScanDate(const Spacewren::OptionalDate& value) {
    assign(lastScanDate_, value, &AppModel::lastScanDateChanged);
}
void AppModel::setHistory(const Spacewren::DeletionLogEntries& value) {
    assign(history_, value, &AppModel::historyChanged);
}
void AppModel::setRestorable(const Spacewren::DeletionLogEntrySet& value) {
    assign(restorable_, value, &AppModel::restorableChanged);
}
void AppModel::setHistoryLimit(qint64 value) {
    assign(historyLimit_, value, &AppModel::historyLimitChanged);
}
void AppModel::setWeeklyFreed(const Spacewren::FreedWeeks& value) {
    assign(weeklyFreed_, value, &AppModel::weeklyFreedChanged);
}
void AppModel::setCleanupSummary(const Spacewren::OptionalCleanupSummary& value) {
    assign(cleanupSummary_, value, &AppModel::cleanupSummaryChanged);
}
void AppModel::setSelection(const Spacewren::IdentifierSet& value) {
    assign(selection_, value, &AppModel::selectionChanged);
}
// Repeats the steps of `assign`, which takes a const reference and would have to copy the set.
// When the sets are equal, `value` is left unmoved.
void AppModel::setSelection(Spacewren::IdentifierSet&& value) {
    if (selection_ == value) {
        return;
    }
    const bool wasBusy = isBusy();
    // `std::exchange` puts the new set in place and hands the old one over, so the member is
    // already current when the signal goes out.
    dropInPoolIfLarge(std::exchange(selection_, std::move(value)));
    emit selectionChanged();
    if (isBusy() != wasBusy) {
        emit isBusyChanged();
    }
}
void AppModel::setSeededSelection(const Spacewren::IdentifierSet& value) {
    if (seededSelection_ == value) {
        return;
    }
    const bool wasBusy = isBusy();
    // The assignment may free or reuse the strings that the old views point to, so nothing may
    // look into the index until it is rebuilt below.
    seededSelection_ = value;
    // Before anyone hears of the change: a listener may seed again.
    seededIndex_.clear();
    seededIndex_.reserve(seededSelection_.size());
    for (const std::string& id : seededSelection_) {
        seededIndex_.insert(id);
    }
    emit seededSelectionChanged();
    if (isBusy() != wasBusy) {
        emit isBusyChanged();
    }
}
// An id is seeded once only, so a tick the user removed does not return when a page shows the same
// candidate again. Example: of a (seen before), b (preselected) and c (not preselected), b and c
// join the seeded set, b alone is ticked, and each signal goes out once.
void AppModel::seedSelection(std::span<const Wrenbase::CleanupCandidate> candidates) {
    bool seeded = false;
    bool ticked = false;
    for (const auto& candidate : candidates) {
        if (seededIndex_.contains(candidate.id)) {
            continue;
        }
        // The view must refer to the string inside the set, not to `candidate.id`, which may not
        // live as long. Nodes of a `std::set` stay where they are as it grows, so earlier views
        // remain valid.
        seededIndex_.insert(*seededSelection_.insert(candidate.id).first);
        seeded = true;
        // `second` is false for an id that was ticked already; the selection then counts as
        // unchanged.
        if (candidate.preselected && selection_.insert(candidate.id).second) {
            ticked = true;
        }
    }
    // Announced as the setters would, the seeded set first.
    if (seeded) {
        emit seededSelectionChanged();
    }
    if (ticked) {
        emit selectionChanged();
    }
}
void AppModel::reserveSeeding(std::size_t count) {
    // The larger of the two numbers is used, so a small `count` never asks for less room than the
    // index already fills.
    seededIndex_.reserve(std::max(seededIndex_.size(), count));
}
void AppModel::setTicked(std::span<const std::string> ids, bool ticked) {
    bool changed = false;
    for (const std::string& id : ids) {
        // `|=` evaluates its right side for every id. A short-circuiting `||` would stop ticking
        // after the first change.
        changed |= ticked ? selection_.insert(id).second : selection_.erase(id) > 0;
    }
    if (changed) {
        emit selectionChanged();
    }
}
void AppModel::setSection(const Spacewren::AppSection& value) {
    assign(section_, value, &AppModel::sectionChanged);
}
void AppModel::setConfirmEmptyTrash(bool value) {
    assign(confirmEmptyTrash_, value, &AppModel::confirmEmptyTrashChanged);
}
void AppModel::setSystemDataReport(const Spacewren::OptionalSystemDataReport& value) {
    assign(systemDataReport_, value, &AppModel::systemDataReportChanged);
}
void AppModel::setVmDisks(const Spacewren::VMDiskList& value) {
    assign(vmDisks_, value, &AppModel::vmDisksChanged);
}
void AppModel::setDockerUsage(const Spacewren::OptionalDockerUsage& value) {
    assign(dockerUsage_, value, &AppModel::dockerUsageChanged);
}
void AppModel::setInstalledAppsList(const Spacewren::OptionalInstalledApps& value) {
    assign(installedAppsList_, value, &AppModel::installedAppsListChanged);
}
void AppModel::setHealth(const Spacewren::OptionalHealthReport& value) {
    assign(health_, value, &AppModel::healthChanged);
}
void AppModel::setSimulatorDevices(const Spacewren::OptionalSimulatorDevices& value) {
    assign(simulatorDevices_, value, &AppModel::simulatorDevicesChanged);
}
void AppModel::setSimulatorRuntimes(const Spacewren::OptionalSimulatorRuntimes& value) {
    assign(simulatorRuntimes_, value, &AppModel::simulatorRuntimesChanged);
}
void AppModel::setSimulatorSelection(const Spacewren::IdentifierSet& value) {
    assign(simulatorSelection_, value, &AppModel::simulatorSelectionChanged);
}
void AppModel::setSimulatorInUse(const Spacewren::TextMap& value) {
    assign(simulatorInUse_, value, &AppModel::simulatorInUseChanged);
}
void AppModel::setCloudBackups(const Spacewren::OptionalDeviceBackups& value) {
    assign(cloudBackups_, value, &AppModel::cloudBackupsChanged);
}
void AppModel::setCloudBackupsUnreadable(bool value) {
    assign(cloudBackupsUnreadable_, value, &AppModel::cloudBackupsUnreadableChanged);
}
void AppModel::setCloudDownloads(const Spacewren::OptionalCloudFiles& value) {
    assign(cloudDownloads_, value, &AppModel::cloudDownloadsChanged);
}
void AppModel::setCloudAttachments(const Spacewren::OptionalCloudFiles& value) {
    assign(cloudAttachments_, value, &AppModel::cloudAttachmentsChanged);
}
void AppModel::setScanGeneration(qint64 value) {
    assign(scanGeneration_, value, &AppModel::scanGenerationChanged);
}
void AppModel::setPendingAutopilot(bool value) {
    assign(pendingAutopilot_, value, &AppModel::pendingAutopilotChanged);
}
void AppModel::setHistoryGeneration(qint64 value) {
    assign(historyGeneration_, value, &AppModel::historyGenerationChanged);
}

// `candidatesChanged` goes out before `regroup` runs, so a listener to it still reads the former
// groups and sums; use `groupedChanged` or `groupedBytesChanged` for those. The regrouping runs
// even when the list is equal.
void AppModel::setCandidates(const CandidateList& value) {
    assign(candidates_, value, &AppModel::candidatesChanged);
    regroup();
}

// Every notice drops the action of the one before, even when the text is the same. A caller that
// offers an action must therefore set it after the notice.
void AppModel::setLastNotice(const OptionalText& value) {
    assign(lastNotice_, value, &AppModel::lastNoticeChanged);
    setNoticeAction(std::nullopt);
}

void AppModel::setTrashLeftAlone(const QStringList& value) {
    assign(trashLeftAlone_, value, &AppModel::trashLeftAloneChanged);
}

void AppModel::setOnboarding(const OptionalOnboarding& value) {
    // True only on the step from no onboarding to one. Moving from one onboarding value to another
    // keeps the access remembered at its start, which `finishOnboarding` compares with.
    const bool began = !onboarding_ && value;
    assign(onboarding_, value, &AppModel::onboardingChanged);
    if (began) {
        accessBeforeOnboarding_ = probeAccess();
    }
}

// Builds everything anew from `candidates_`, keeping the list's order within each group. A section
// without candidates gets no entry at all, which `sectionBytes` turns into 0 after a scan.
void AppModel::regroup() {
    GroupedCandidates grouped;
    for (const auto& candidate : candidates_) {
        grouped[Spacewren::section(candidate.kind)].push_back(candidate);
    }
    SectionSizes bytes;
    for (const auto& [section, members] : grouped) {
        // Members of 300, 200 (refused) and 50 bytes give 350. The refused one stays in its group
        // and is still listed.
        std::int64_t sum = 0;
        for (const auto& candidate : members) {
            // An item every removal refuses is no space that can go.
            sum += candidate.refusal ? 0 : candidate.bytes;
        }
        bytes[section] = sum;
    }
    setGrouped(grouped);
    setGroupedBytes(bytes);
    // A tick left from an earlier scan must not reach an item that every removal refuses.
    IdentifierSet selection = selection_;
    // Works on a copy, so that the setter can see a difference. Ticks whose id is no longer in the
    // list are not touched.
    for (const auto& candidate : candidates_) {
        if (candidate.refusal) {
            selection.erase(candidate.id);
        }
    }
    // Ids were only taken out, so an equal size means an equal set.
    if (selection.size() != selection_.size()) {
        setSelection(selection);
    }
}

// A section that this distribution does not offer leads to the overview. `setSection` stores its
// value without that check.
void AppModel::select(AppSection section) {
    const auto offered = sections(engine_.distribution());
    const bool isOffered = std::find(offered.begin(), offered.end(), section) != offered.end();
    setSection(isOffered ? section : AppSection::overview);
}

std::optional<std::int64_t> AppModel::sectionBytes(AppSection section) const {
    switch (section) {
    case AppSection::junk:
    case AppSection::largeFiles:
    case AppSection::installers:
    case AppSection::developer:
    case AppSection::leftovers: {
        // Absent means not known yet, while 0 after a finished scan means that nothing was found.
        if (!hasScanned_) {
            return std::nullopt;
        }
        auto found = groupedBytes_.find(section);
        return found == groupedBytes_.end() ? 0 : found->second;
    }
    // Does not wait for the end of the scan: the figure exists as soon as the category has an
    // entry, and an entry of 0 is a known, empty Trash.
    case AppSection::trash: {
        auto found = categories_.find(Wrenbase::Category::trash);
        return found == categories_.end() ? std::nullopt : std::optional(found->second);
    }
    case AppSection::duplicates:
        // Stays absent until the duplicate search has groups, whatever the scan has delivered.
        return duplicates_->groups() ? std::optional(duplicates_->reclaimableBytes()) : std::nullopt;
    default:
        return std::nullopt;
    }
}

bool AppModel::sectionIsPending(AppSection section) const {
    // Duplicates come from a search of their own, so a running scan never makes them pending.
    if (!isScanning_ || section == AppSection::duplicates) {
        return false;
    }
    if (section == AppSection::trash) {
        return !categories_.contains(Wrenbase::Category::trash);
    }
    // Sections without any candidate kind would have no figure even after the scan, so they must
    // not look as if they were waiting for one.
    return !kinds(section).empty() && !sectionBytes(section);
}

// Acts only when access changed. Losing it updates the flag and leaves the results standing;
// gaining it also calls for a scan, because folders may be readable now that were not before.
void AppModel::refreshAccess() {
    if (isDemo_) {
        return;
    }
    const bool access = probeAccess();
    if (access == hasAccess_) {
        return;
    }
    setHasAccess(access);
    if (access) {
        auto defaults = settings_.defaults();
        defaults.remove(Settings::fullDiskAccessDeclinedAt.key);
        // During an onboarding the scan is left to `finishOnboarding`.
        if (!onboarding_ && !isScanning_) {
            startScan();
        }
    }
}

void AppModel::finishOnboarding() {
    if (!isDemo_) {
        setHasAccess(probeAccess());
    }
    // The scan starts before the onboarding ends, so that the pages built then show it from their first
    // frame.
    if (!categories_.empty() || isScanning_) {
        // Results, or a scan under way, are kept if access is the same as when the onboarding
        // began. If it was granted meanwhile, false then and true now, they were gathered without
        // it and the scan starts over.
        if (probeAccess() != accessBeforeOnboarding_) {
            startScan();
        }
    } else {
        startScan();
    }
    // Must come before the notice, which `showStartupNotice` holds back while an onboarding is
    // set.
    setOnboarding(std::nullopt);
    showStartupNotice();
}

void AppModel::showStartupNotice() {
    if (!startupNotice_ || onboarding_) {
        return;
    }
    setLastNotice(*startupNotice_);
    // Clearing it makes every later call return at once, so the notice is shown a single time.
    startupNotice_.reset();
}

} // namespace Spacewren
