#pragma once

#include "Spacewren/Desktop/NotificationCenter.h"
#include "Spacewren/Model/AppModelHooks.h"
#include "Spacewren/Model/CleanupSummary.h"
#include "Spacewren/Model/HealthCheck.h"
#include "Spacewren/Model/ItemReport.h"
#include "Spacewren/Model/NoticeAction.h"
#include "Spacewren/Model/Onboarding.h"
#include "Spacewren/Model/PermanentDeletion.h"
#include "Spacewren/Model/ScanStatus.h"
#include "Spacewren/Services/AppSection.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/ByteText.h"
#include "Spacewren/Services/CandidateRemoving.h"
#include "Spacewren/Services/DiskEngine.h"
#include "Spacewren/Services/DuplicateSearch.h"
#include "Spacewren/Services/FolderMap.h"
#include "Spacewren/Services/LowSpaceNotifier.h"
#include "Spacewren/Services/ScanStream.h"

#include "Wrenbase/Date.h"
#include "Wrenbase/Locale.h"
#include "Wrenbase/Removal/DeletionLogEntry.h"
#include "Wrenbase/Removal/FreedSpace.h"
#include "Wrenbase/Rules/CloudFile.h"
#include "Wrenbase/Rules/DeviceBackup.h"
#include "Wrenbase/Rules/FillRateMonitor.h"
#include "Wrenbase/Rules/Suggestion.h"
#include "Wrenbase/Scan/Category.h"
#include "Wrenbase/Scan/CategoryClassifier.h"
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/CleanupKind.h"
#include "Wrenbase/Scan/ScanEvent.h"
#include "Wrenbase/Scan/VolumeUsage.h"
#include "WrenbaseDirect/DockerUsage.h"
#include "WrenbaseDirect/HealthReport.h"
#include "WrenbaseDirect/InstalledApp.h"
#include "WrenbaseDirect/SimulatorDevice.h"
#include "WrenbaseDirect/SimulatorRuntime.h"
#include "WrenbaseDirect/SystemDataReport.h"
#include "WrenbaseDirect/VMDisk.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Spacewren {

using CategorySizes = std::map<Wrenbase::Category, std::int64_t>;
using CandidateList = std::vector<Wrenbase::CleanupCandidate>;
using GroupedCandidates = std::map<AppSection, CandidateList>;
using SectionSizes = std::map<AppSection, std::int64_t>;
using CategorySet = std::set<Wrenbase::Category>;
using OptionalCategory = std::optional<Wrenbase::Category>;
using OptionalSuggestion = std::optional<Wrenbase::Suggestion>;
using OptionalText = std::optional<QString>;
using OptionalNoticeAction = std::optional<NoticeAction>;
using OptionalPermanentDeletion = std::optional<PermanentDeletion>;
using OptionalDate = std::optional<Wrenbase::Date>;
using DeletionLogEntries = std::vector<Wrenbase::DeletionLogEntry>;
using DeletionLogEntrySet = std::unordered_set<Wrenbase::DeletionLogEntry>;
using FreedWeeks = std::vector<Wrenbase::FreedSpace::Week>;
using OptionalCleanupSummary = std::optional<CleanupSummary>;
using IdentifierSet = std::set<std::string>;
using OptionalSystemDataReport = std::optional<WrenbaseDirect::SystemDataReport>;
using VMDiskList = std::vector<WrenbaseDirect::VMDisk>;
using OptionalDockerUsage = std::optional<WrenbaseDirect::DockerUsage>;
using OptionalInstalledApps = std::optional<std::vector<WrenbaseDirect::InstalledApp>>;
using OptionalHealthReport = std::optional<WrenbaseDirect::HealthReport>;
using OptionalSimulatorDevices = std::optional<std::vector<WrenbaseDirect::SimulatorDevice>>;
using OptionalSimulatorRuntimes = std::optional<std::vector<WrenbaseDirect::SimulatorRuntime>>;
using TextMap = std::map<std::string, std::string>;
using OptionalDeviceBackups = std::optional<std::vector<Wrenbase::DeviceBackup>>;
using OptionalCloudFiles = std::optional<std::vector<Wrenbase::CloudFile>>;
using OptionalOnboarding = std::optional<Onboarding>;

// The application's one central state object: the results of the last scan grouped per page, the busy flags,
// the status and notice lines, the history figures, the caches of the tool pages, and every user operation.
// Every page reads it and acts through it. Lives on the main thread; work off it comes back through futures
// and signals, and results of an outdated scan or history reload are dropped by generation counters.
//
// The operations are spread over several sources by theme (AppModel.cpp: state and start-up,
// AppModelScan.cpp, AppModelWork.cpp, AppModelRemoval.cpp, AppModelHistory.cpp, AppModelTrash.cpp).
class AppModel : public QObject, public CandidateRemoving {
    Q_OBJECT
    Q_PROPERTY(Spacewren::AppSettings* settings READ settingsObject CONSTANT)
    Q_PROPERTY(Spacewren::FolderMap* folderMap READ folderMapObject CONSTANT)
    Q_PROPERTY(Spacewren::DuplicateSearch* duplicates READ duplicatesObject CONSTANT)
    Q_PROPERTY(bool isDemo READ isDemo CONSTANT)
    Q_PROPERTY(Wrenbase::FillRateMonitor fillRate READ fillRate WRITE setFillRate NOTIFY fillRateChanged)
    Q_PROPERTY(Wrenbase::VolumeUsage volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(
        Spacewren::CategorySizes categories READ categories WRITE setCategories NOTIFY categoriesChanged)
    Q_PROPERTY(
        Spacewren::CandidateList candidates READ candidates WRITE setCandidates NOTIFY candidatesChanged)
    Q_PROPERTY(Spacewren::GroupedCandidates grouped READ grouped WRITE setGrouped NOTIFY groupedChanged)
    Q_PROPERTY(Spacewren::SectionSizes groupedBytes READ groupedBytes WRITE setGroupedBytes NOTIFY
                   groupedBytesChanged)
    Q_PROPERTY(Spacewren::CategorySet unreadable READ unreadable WRITE setUnreadable NOTIFY unreadableChanged)
    Q_PROPERTY(bool hasAccess READ hasAccess WRITE setHasAccess NOTIFY hasAccessChanged)
    Q_PROPERTY(Spacewren::CategorySet partial READ partial WRITE setPartial NOTIFY partialChanged)
    Q_PROPERTY(Spacewren::ScanStatus status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(bool isScanning READ isScanning WRITE setIsScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isWorking READ isWorking WRITE setIsWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(bool isRemoving READ isRemoving WRITE setIsRemoving NOTIFY isRemovingChanged)
    Q_PROPERTY(bool stopRequested READ stopRequested WRITE setStopRequested NOTIFY stopRequestedChanged)
    Q_PROPERTY(bool isAutopilotRunning READ isAutopilotRunning WRITE setIsAutopilotRunning NOTIFY
                   isAutopilotRunningChanged)
    Q_PROPERTY(bool hasScanned READ hasScanned WRITE setHasScanned NOTIFY hasScannedChanged)
    Q_PROPERTY(Spacewren::OptionalCategory leadingEdge READ leadingEdge WRITE setLeadingEdge NOTIFY
                   leadingEdgeChanged)
    Q_PROPERTY(
        Spacewren::OptionalSuggestion suggestion READ suggestion WRITE setSuggestion NOTIFY suggestionChanged)
    Q_PROPERTY(
        Spacewren::OptionalText lastNotice READ lastNotice WRITE setLastNotice NOTIFY lastNoticeChanged)
    Q_PROPERTY(
        QStringList trashLeftAlone READ trashLeftAlone WRITE setTrashLeftAlone NOTIFY trashLeftAloneChanged)
    Q_PROPERTY(Spacewren::OptionalNoticeAction noticeAction READ noticeAction WRITE setNoticeAction NOTIFY
                   noticeActionChanged)
    Q_PROPERTY(Spacewren::OptionalPermanentDeletion permanentDeletion READ permanentDeletion WRITE
                   setPermanentDeletion NOTIFY permanentDeletionChanged)
    Q_PROPERTY(qint64 cleanTick READ cleanTick WRITE setCleanTick NOTIFY cleanTickChanged)
    Q_PROPERTY(Spacewren::OptionalDate lastScanDate READ lastScanDate WRITE setLastScanDate NOTIFY
                   lastScanDateChanged)
    Q_PROPERTY(Spacewren::DeletionLogEntries history READ history WRITE setHistory NOTIFY historyChanged)
    Q_PROPERTY(Spacewren::DeletionLogEntrySet restorable READ restorable WRITE setRestorable NOTIFY
                   restorableChanged)
    Q_PROPERTY(qint64 historyLimit READ historyLimit WRITE setHistoryLimit NOTIFY historyLimitChanged)
    Q_PROPERTY(
        Spacewren::FreedWeeks weeklyFreed READ weeklyFreed WRITE setWeeklyFreed NOTIFY weeklyFreedChanged)
    Q_PROPERTY(Spacewren::OptionalCleanupSummary cleanupSummary READ cleanupSummary WRITE setCleanupSummary
                   NOTIFY cleanupSummaryChanged)
    Q_PROPERTY(Spacewren::IdentifierSet selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(Spacewren::IdentifierSet seededSelection READ seededSelection WRITE setSeededSelection NOTIFY
                   seededSelectionChanged)
    Q_PROPERTY(Spacewren::AppSection section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(bool confirmEmptyTrash READ confirmEmptyTrash WRITE setConfirmEmptyTrash NOTIFY
                   confirmEmptyTrashChanged)
    Q_PROPERTY(Spacewren::OptionalSystemDataReport systemDataReport READ systemDataReport WRITE
                   setSystemDataReport NOTIFY systemDataReportChanged)
    Q_PROPERTY(Spacewren::VMDiskList vmDisks READ vmDisks WRITE setVmDisks NOTIFY vmDisksChanged)
    Q_PROPERTY(Spacewren::OptionalDockerUsage dockerUsage READ dockerUsage WRITE setDockerUsage NOTIFY
                   dockerUsageChanged)
    Q_PROPERTY(Spacewren::OptionalInstalledApps installedAppsList READ installedAppsList WRITE
                   setInstalledAppsList NOTIFY installedAppsListChanged)
    Q_PROPERTY(Spacewren::OptionalHealthReport health READ health WRITE setHealth NOTIFY healthChanged)
    Q_PROPERTY(Spacewren::OptionalSimulatorDevices simulatorDevices READ simulatorDevices WRITE
                   setSimulatorDevices NOTIFY simulatorDevicesChanged)
    Q_PROPERTY(Spacewren::OptionalSimulatorRuntimes simulatorRuntimes READ simulatorRuntimes WRITE
                   setSimulatorRuntimes NOTIFY simulatorRuntimesChanged)
    Q_PROPERTY(Spacewren::IdentifierSet simulatorSelection READ simulatorSelection WRITE setSimulatorSelection
                   NOTIFY simulatorSelectionChanged)
    Q_PROPERTY(Spacewren::TextMap simulatorInUse READ simulatorInUse WRITE setSimulatorInUse NOTIFY
                   simulatorInUseChanged)
    Q_PROPERTY(Spacewren::OptionalDeviceBackups cloudBackups READ cloudBackups WRITE setCloudBackups NOTIFY
                   cloudBackupsChanged)
    Q_PROPERTY(bool cloudBackupsUnreadable READ cloudBackupsUnreadable WRITE setCloudBackupsUnreadable NOTIFY
                   cloudBackupsUnreadableChanged)
    Q_PROPERTY(Spacewren::OptionalCloudFiles cloudDownloads READ cloudDownloads WRITE setCloudDownloads NOTIFY
                   cloudDownloadsChanged)
    Q_PROPERTY(Spacewren::OptionalCloudFiles cloudAttachments READ cloudAttachments WRITE setCloudAttachments
                   NOTIFY cloudAttachmentsChanged)
    Q_PROPERTY(
        Spacewren::OptionalOnboarding onboarding READ onboarding WRITE setOnboarding NOTIFY onboardingChanged)
    Q_PROPERTY(qint64 scanGeneration READ scanGeneration WRITE setScanGeneration NOTIFY scanGenerationChanged)
    Q_PROPERTY(
        bool pendingAutopilot READ pendingAutopilot WRITE setPendingAutopilot NOTIFY pendingAutopilotChanged)
    Q_PROPERTY(qint64 historyGeneration READ historyGeneration WRITE setHistoryGeneration NOTIFY
                   historyGenerationChanged)
    Q_PROPERTY(bool hasMonitor READ hasMonitor NOTIFY monitorChanged)
    Q_PROPERTY(bool hasWakeMonitor READ hasWakeMonitor NOTIFY wakeMonitorChanged)
    Q_PROPERTY(bool hasScanTask READ hasScanTask NOTIFY scanTaskChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)

  public:
    using RemovalOutcome = Spacewren::RemovalOutcome;

    using Hooks = AppModelHooks;

    // History reads for the weekly and lifetime figures.
    static constexpr int fullHistoryLimit = 200'000;
    static constexpr int historyWeeks = 16;
    static constexpr int historyPageStep = 500;
    // The automatic Trash purge runs at most this often.
    static constexpr std::chrono::seconds trashPurgeSpacing{3600};

    // Reads access and the volume and starts the first history load; starts no scan. Without `folderMap` a
    // map over the live folders of the home folder is made, with its baseline in the application's folder.
    AppModel(DiskEngine& engine, AppSettings& settings, FolderMap* folderMap = nullptr, Hooks hooks = {},
             QObject* parent = nullptr);
    ~AppModel() override;

    DiskEngine& engine() override { return engine_; }
    AppSettings& settings() const { return settings_; }
    FolderMap& folderMap() const { return *folderMap_; }
    DuplicateSearch& duplicates() const { return *duplicates_; }
    bool isDemo() const { return isDemo_; }
    const std::optional<Wrenbase::Date>& lastTrashPurge() const { return lastTrashPurge_; }
    bool accessBeforeOnboarding() const { return accessBeforeOnboarding_; }
    LowSpaceNotifier& notifier() { return notifier_; }
    const Wrenbase::CategoryClassifier& classifier() const { return classifier_; }
    bool hasMonitor() const { return monitor_ != nullptr; }
    bool hasWakeMonitor() const { return wakeMonitor_ != nullptr; }
    bool hasScanTask() const { return scanTask_ != nullptr; }
    const Hooks& hooks() const { return hooks_; }

    const Wrenbase::FillRateMonitor& fillRate() const { return fillRate_; }
    const Wrenbase::VolumeUsage& volume() const { return volume_; }
    const Spacewren::CategorySizes& categories() const { return categories_; }
    const Spacewren::CandidateList& candidates() const { return candidates_; }
    const Spacewren::GroupedCandidates& grouped() const { return grouped_; }
    const Spacewren::SectionSizes& groupedBytes() const { return groupedBytes_; }
    const Spacewren::CategorySet& unreadable() const { return unreadable_; }
    bool hasAccess() const { return hasAccess_; }
    const Spacewren::CategorySet& partial() const { return partial_; }
    const Spacewren::ScanStatus& status() const { return status_; }
    bool isScanning() const { return isScanning_; }
    bool isWorking() const { return isWorking_; }
    bool isRemoving() const { return isRemoving_; }
    bool stopRequested() const { return stopRequested_; }
    bool isAutopilotRunning() const { return isAutopilotRunning_; }
    bool hasScanned() const { return hasScanned_; }
    const Spacewren::OptionalCategory& leadingEdge() const { return leadingEdge_; }
    const Spacewren::OptionalSuggestion& suggestion() const { return suggestion_; }
    const Spacewren::OptionalText& lastNotice() const { return lastNotice_; }
    // What emptying would leave in the Trash and why (a Trash folder left alone, an item kept whole), one
    // text each (refreshTrashLeftAlone).
    const QStringList& trashLeftAlone() const { return trashLeftAlone_; }
    const Spacewren::OptionalNoticeAction& noticeAction() const { return noticeAction_; }
    const Spacewren::OptionalPermanentDeletion& permanentDeletion() const { return permanentDeletion_; }
    qint64 cleanTick() const { return cleanTick_; }
    const Spacewren::OptionalDate& lastScanDate() const { return lastScanDate_; }
    const Spacewren::DeletionLogEntries& history() const { return history_; }
    const Spacewren::DeletionLogEntrySet& restorable() const { return restorable_; }
    qint64 historyLimit() const { return historyLimit_; }
    const Spacewren::FreedWeeks& weeklyFreed() const { return weeklyFreed_; }
    const Spacewren::OptionalCleanupSummary& cleanupSummary() const { return cleanupSummary_; }
    const Spacewren::IdentifierSet& selection() const { return selection_; }
    const Spacewren::IdentifierSet& seededSelection() const { return seededSelection_; }
    const Spacewren::AppSection& section() const { return section_; }
    bool confirmEmptyTrash() const { return confirmEmptyTrash_; }
    const Spacewren::OptionalSystemDataReport& systemDataReport() const { return systemDataReport_; }
    const Spacewren::VMDiskList& vmDisks() const { return vmDisks_; }
    const Spacewren::OptionalDockerUsage& dockerUsage() const { return dockerUsage_; }
    const Spacewren::OptionalInstalledApps& installedAppsList() const { return installedAppsList_; }
    const Spacewren::OptionalHealthReport& health() const { return health_; }
    const Spacewren::OptionalSimulatorDevices& simulatorDevices() const { return simulatorDevices_; }
    const Spacewren::OptionalSimulatorRuntimes& simulatorRuntimes() const { return simulatorRuntimes_; }
    const Spacewren::IdentifierSet& simulatorSelection() const { return simulatorSelection_; }
    const Spacewren::TextMap& simulatorInUse() const { return simulatorInUse_; }
    const Spacewren::OptionalDeviceBackups& cloudBackups() const { return cloudBackups_; }
    bool cloudBackupsUnreadable() const { return cloudBackupsUnreadable_; }
    const Spacewren::OptionalCloudFiles& cloudDownloads() const { return cloudDownloads_; }
    const Spacewren::OptionalCloudFiles& cloudAttachments() const { return cloudAttachments_; }
    const Spacewren::OptionalOnboarding& onboarding() const { return onboarding_; }
    qint64 scanGeneration() const { return scanGeneration_; }
    bool pendingAutopilot() const { return pendingAutopilot_; }
    qint64 historyGeneration() const { return historyGeneration_; }

    void setFillRate(const Wrenbase::FillRateMonitor& value);
    void setVolume(const Wrenbase::VolumeUsage& value);
    void setCategories(const Spacewren::CategorySizes& value);
    void setCandidates(const Spacewren::CandidateList& value);
    void setGrouped(const Spacewren::GroupedCandidates& value);
    void setGroupedBytes(const Spacewren::SectionSizes& value);
    void setUnreadable(const Spacewren::CategorySet& value);
    void setHasAccess(bool value);
    void setPartial(const Spacewren::CategorySet& value);
    void setStatus(const Spacewren::ScanStatus& value);
    void setIsScanning(bool value);
    void setIsWorking(bool value);
    void setIsRemoving(bool value);
    void setStopRequested(bool value);
    void setIsAutopilotRunning(bool value);
    void setHasScanned(bool value);
    void setLeadingEdge(const Spacewren::OptionalCategory& value);
    void setSuggestion(const Spacewren::OptionalSuggestion& value);
    void setLastNotice(const Spacewren::OptionalText& value);
    void setTrashLeftAlone(const QStringList& value);
    void setNoticeAction(const Spacewren::OptionalNoticeAction& value);
    void setPermanentDeletion(const Spacewren::OptionalPermanentDeletion& value);
    void setCleanTick(qint64 value);
    void setLastScanDate(const Spacewren::OptionalDate& value);
    void setHistory(const Spacewren::DeletionLogEntries& value);
    void setRestorable(const Spacewren::DeletionLogEntrySet& value);
    void setHistoryLimit(qint64 value);
    void setWeeklyFreed(const Spacewren::FreedWeeks& value);
    void setCleanupSummary(const Spacewren::OptionalCleanupSummary& value);
    void setSelection(const Spacewren::IdentifierSet& value);
    // The same, taking the set: a group's thousands of ids are moved in, not copied, and the old set is freed
    // in the pool.
    void setSelection(Spacewren::IdentifierSet&& value);
    void setSeededSelection(const Spacewren::IdentifierSet& value);
    // Seeds the ticks from candidates a page shows: an id not seen before joins the seeded set, and the
    // selection too when its candidate is preselected. The sets grow in place, not by copies of thousands of
    // ids; each change is announced once.
    void seedSelection(std::span<const Wrenbase::CleanupCandidate> candidates);
    void seedSelection(const Spacewren::CandidateList& candidates) {
        seedSelection(std::span<const Wrenbase::CleanupCandidate>(candidates));
    }
    // Room for a list of `count` ids in the seeded index, made at once: a list seeded a slice at a time then
    // never waits for the index to grow.
    void reserveSeeding(std::size_t count);
    // Ticks or unticks `ids` in the selection in place, announced once: a long list is ticked a slice at a
    // time, each slice without a copy of the whole set.
    void setTicked(std::span<const std::string> ids, bool ticked);
    void setSection(const Spacewren::AppSection& value);
    void setConfirmEmptyTrash(bool value);
    void setSystemDataReport(const Spacewren::OptionalSystemDataReport& value);
    void setVmDisks(const Spacewren::VMDiskList& value);
    void setDockerUsage(const Spacewren::OptionalDockerUsage& value);
    void setInstalledAppsList(const Spacewren::OptionalInstalledApps& value);
    void setHealth(const Spacewren::OptionalHealthReport& value);
    void setSimulatorDevices(const Spacewren::OptionalSimulatorDevices& value);
    void setSimulatorRuntimes(const Spacewren::OptionalSimulatorRuntimes& value);
    void setSimulatorSelection(const Spacewren::IdentifierSet& value);
    void setSimulatorInUse(const Spacewren::TextMap& value);
    void setCloudBackups(const Spacewren::OptionalDeviceBackups& value);
    void setCloudBackupsUnreadable(bool value);
    void setCloudDownloads(const Spacewren::OptionalCloudFiles& value);
    void setCloudAttachments(const Spacewren::OptionalCloudFiles& value);
    void setOnboarding(const Spacewren::OptionalOnboarding& value);
    void setScanGeneration(qint64 value);
    void setPendingAutopilot(bool value);
    void setHistoryGeneration(qint64 value);

    // State and start-up.
    void select(AppSection section);
    // The figure shown beside a section; absent until it exists.
    std::optional<std::int64_t> sectionBytes(AppSection section) const;
    // Whether a running scan is still working out the section's figure.
    bool sectionIsPending(AppSection section) const;
    void refreshAccess();
    void finishOnboarding();

    // Scan.
    void startScan();
    void applyScanEvent(const Wrenbase::ScanEvent& event);
    void finishScan(qint64 generation, bool failed);

    // Work gating, notices and confirmation.
    bool beginWork();
    void endWork(bool changed);
    // True exactly while a Stop would still take effect.
    bool isBusy() const;
    // A scan ended (stopped or failed) before it delivered its results: the sizes so far are partial and
    // support no verdict.
    bool scanStopped() const { return !isScanning_ && !hasScanned_ && lastScanDate_.has_value(); }
    void stopWork();
    // Asks the shell whether to delete `items` for good; an open question is answered false first.
    QFuture<bool> confirmPermanentDeletion(const CandidateList& items);
    void answerPermanentDeletion(bool choice);
    QString trashNotice(std::int64_t bytes) const;
    void offerDeleteNow(Wrenbase::Date since);
    // After uninstalling an app without related files: its removal's notice and new report name the app.
    void nameUninstalledApp(const QString& uninstalled, std::int64_t removed, Wrenbase::Date start,
                            std::optional<QUuid> priorReport);
    void applyRemoval(const CandidateList& removed, bool trashed);
    // The home folder's Trash grew or shrank by `delta`: the folder map re-measures it and its folders.
    void resizeTrashFolder(std::int64_t delta);

    // Wrenbase::RemovalChoice's answers, for the pages.
    static bool isDeletedAtOnce(const Wrenbase::CleanupCandidate& candidate);
    static bool goesOnlyToTrash(const Wrenbase::CleanupCandidate& candidate);
    // Items per engine call for a batch of `count`: at least 8, and never more than four calls.
    static std::size_t chunkSize(std::size_t count);

    // Removal: the one road by which candidates are removed. `title` empty gives the default chunk titles.
    QFuture<RemovalOutcome> removeCandidates(const CandidateList& candidates, const QString& title,
                                             std::optional<CleaningMode> mode, bool allToTrash,
                                             bool showSummary) override;

    // Asks the engine again what emptying would leave in the Trash, and why (trashLeftAlone); an answer
    // older than a later request is dropped.
    void refreshTrashLeftAlone();

    // History.
    void reloadHistory();
    // Judges the listed items' standing refusals again, after the protections or the keep list changed; an
    // answer is dropped when the list changed meanwhile or a later judging started.
    void rejudgeRefusals();
    // What a history reload works out off the main thread.
    struct FreedStatistics {
        Wrenbase::FreedTotal total;
        DeletionLogEntrySet restorable;
        FreedWeeks weeks;
    };

    // Trash actions.
    void scheduleTrashPurge();
    void deleteTrashedForGood(DiskEngine::PurgePredicate filter, bool quiet);
    void emptyTrash(bool showSummary);

    // --- Monitors, suggestion and health, Autopilot, put back and keeping, quick clean ---

    // The monitor period: the first check comes one period after `startMonitors`.
    static constexpr std::chrono::seconds monitorPeriod{300};

    // Monitors: starts the periodic check and the wake watch once; the wake watch waits for the first frame
    // of a window being shown.
    void startMonitors();
    // One period of the monitor: when idle, reads the volume, evaluates it and starts Autopilot or the purge.
    void monitorCheck();
    // One wake from sleep: when idle, reads the volume and evaluates it.
    void wakeCheck();
    void evaluateSpace();

    // Suggestion and health.
    std::vector<HealthCheck> healthChecks();
    void refreshSuggestion();
    void refreshHealth();
    void openTimeMachineSettings() const;

    // Autopilot.
    bool autopilotIsDue();
    void startAutopilot();
    void runAutopilot();
    QFuture<CandidateList> autopilotCandidates();

    // Put back, keeping and uninstalling.
    QFuture<void> putBack(const Wrenbase::DeletionLogEntry& entry);
    void keepPath(const std::string& path);
    void alwaysKeep(const Wrenbase::CleanupCandidate& candidate);
    QFuture<bool> uninstallApp(const WrenbaseDirect::InstalledApp& app, const CandidateList& candidates);
    // Why the last removal stopped short when a failure, not the user, stopped it ("the deletion log is
    // held by another program"); absent otherwise, and while none ran since the last call.
    const std::optional<QString>& lastRemovalFailure() const { return lastRemovalFailure_; }

    // Suggestion actions and quick clean.
    CandidateList quickCleanCandidates() const;
    QFuture<RemovalOutcome> clearCaches(const CandidateList& candidates, bool showSummary);
    void performSuggestion();

    // The path of the user's Trash folder, as the status line shows it.
    QString trashFolderPath() const;
    Wrenbase::Date now() const;

  signals:
    void monitorChanged();
    void wakeMonitorChanged();
    void scanTaskChanged();
    void isBusyChanged();
    void fillRateChanged();
    void volumeChanged();
    void categoriesChanged();
    void candidatesChanged();
    void groupedChanged();
    void groupedBytesChanged();
    void unreadableChanged();
    void hasAccessChanged();
    void partialChanged();
    void statusChanged();
    void isScanningChanged();
    void isWorkingChanged();
    void isRemovingChanged();
    void stopRequestedChanged();
    void isAutopilotRunningChanged();
    void hasScannedChanged();
    void leadingEdgeChanged();
    void suggestionChanged();
    void lastNoticeChanged();
    void trashLeftAloneChanged();
    void noticeActionChanged();
    void permanentDeletionChanged();
    void cleanTickChanged();
    void lastScanDateChanged();
    void historyChanged();
    void restorableChanged();
    void historyLimitChanged();
    void weeklyFreedChanged();
    void cleanupSummaryChanged();
    void selectionChanged();
    void seededSelectionChanged();
    void sectionChanged();
    void confirmEmptyTrashChanged();
    void systemDataReportChanged();
    void vmDisksChanged();
    void dockerUsageChanged();
    void installedAppsListChanged();
    void healthChanged();
    void simulatorDevicesChanged();
    void simulatorRuntimesChanged();
    void simulatorSelectionChanged();
    void simulatorInUseChanged();
    void cloudBackupsChanged();
    void cloudBackupsUnreadableChanged();
    void cloudDownloadsChanged();
    void cloudAttachmentsChanged();
    void onboardingChanged();
    void scanGenerationChanged();
    void pendingAutopilotChanged();
    void historyGenerationChanged();

  private:
    struct Removal;

    AppSettings* settingsObject() const { return &settings_; }
    FolderMap* folderMapObject() const { return folderMap_; }
    DuplicateSearch* duplicatesObject() const { return duplicates_; }

    // Stores `value` and emits `changed` only when it differs (always for types without equality).
    template <typename T> void assign(T& member, const T& value, void (AppModel::*changed)());
    void regroup();
    bool probeAccess() const;
    // Makes the wake source and follows it.
    void startWakeWatch();
    void cancelScanTask();
    void startRemoving(const std::shared_ptr<Removal>& run);
    void removeChunk(const std::shared_ptr<Removal>& run);
    void applyChunk(const std::shared_ptr<Removal>& run, const Wrenbase::RemovalResult& result);
    void finishRemoval(const std::shared_ptr<Removal>& run);
    void completeRemoval(const std::shared_ptr<Removal>& run);
    void purge(DiskEngine::PurgePredicate filter, bool quiet);
    // Shows the start-up notice once the window is usable (no onboarding over it) and after the scan start
    // that would clear it.
    void showStartupNotice();
    // The notice and the summary once the free space settled after emptying the Trash.
    void finishEmptying(const DiskEngine::Emptied& emptied, std::int64_t freeBefore, bool showSummary);
    void applyHistory(qint64 generation, const Wrenbase::FreedTotal& oldTotal,
                      const DeletionLogEntries& recent, const FreedStatistics& statistics);

    Hooks hooks_;
    bool lastBusy_ = false;

    DiskEngine& engine_;
    AppSettings& settings_;
    FolderMap* folderMap_;
    DuplicateSearch* duplicates_;
    Wrenbase::FillRateMonitor fillRate_{3600};
    Wrenbase::VolumeUsage volume_;
    Spacewren::CategorySizes categories_;
    Spacewren::CandidateList candidates_;
    Spacewren::GroupedCandidates grouped_;
    Spacewren::SectionSizes groupedBytes_;
    Spacewren::CategorySet unreadable_;
    bool hasAccess_ = true;
    bool isDemo_ = false;
    Spacewren::CategorySet partial_;
    Spacewren::ScanStatus status_;
    bool isScanning_ = false;
    bool isWorking_ = false;
    bool isRemoving_ = false;
    bool stopRequested_ = false;
    bool isAutopilotRunning_ = false;
    bool hasScanned_ = false;
    Spacewren::OptionalCategory leadingEdge_;
    Spacewren::OptionalSuggestion suggestion_;
    Spacewren::OptionalText lastNotice_;
    QStringList trashLeftAlone_;
    qint64 trashLeftAloneGeneration_ = 0;
    Spacewren::OptionalNoticeAction noticeAction_;
    Spacewren::OptionalPermanentDeletion permanentDeletion_;
    qint64 cleanTick_ = 0;
    Spacewren::OptionalDate lastScanDate_;
    Spacewren::DeletionLogEntries history_;
    Spacewren::DeletionLogEntrySet restorable_;
    qint64 historyLimit_ = 500;
    Spacewren::FreedWeeks weeklyFreed_;
    Spacewren::OptionalCleanupSummary cleanupSummary_;
    Spacewren::IdentifierSet selection_;
    Spacewren::IdentifierSet seededSelection_;
    // The seeded ids again, hashed: every page built asks about each of its thousands of candidates, and ids
    // that share a long folder prefix are slow to find by comparison. Views of the set's own strings, made
    // anew whenever the set is replaced.
    std::unordered_set<std::string_view> seededIndex_;
    Spacewren::AppSection section_ = Spacewren::AppSection::overview;
    bool confirmEmptyTrash_ = false;
    std::optional<Wrenbase::Date> lastTrashPurge_;
    Spacewren::OptionalSystemDataReport systemDataReport_;
    Spacewren::VMDiskList vmDisks_;
    Spacewren::OptionalDockerUsage dockerUsage_;
    Spacewren::OptionalInstalledApps installedAppsList_;
    Spacewren::OptionalHealthReport health_;
    Spacewren::OptionalSimulatorDevices simulatorDevices_;
    Spacewren::OptionalSimulatorRuntimes simulatorRuntimes_;
    Spacewren::IdentifierSet simulatorSelection_;
    Spacewren::TextMap simulatorInUse_;
    Spacewren::OptionalDeviceBackups cloudBackups_;
    bool cloudBackupsUnreadable_ = false;
    Spacewren::OptionalCloudFiles cloudDownloads_;
    Spacewren::OptionalCloudFiles cloudAttachments_;
    Spacewren::OptionalOnboarding onboarding_;
    bool accessBeforeOnboarding_ = false;
    // What start-up has to tell (a settings file that could not be read), until it is shown.
    std::optional<QString> startupNotice_;
    // The last removal's report lines and free space at its start, whether or not it showed a report: an
    // uninstall's second removal reports the first one's items too.
    std::vector<ItemReport> lastRemovalReports_;
    std::int64_t lastRemovalFreeBefore_ = 0;
    std::optional<QString> lastRemovalFailure_;
    // The sentences of its notice about what it left and why ("3 items were left alone because …").
    QString lastRemovalLeftWords_;
    LowSpaceNotifier notifier_;
    // The background tasks of the monitors; each is a timer or watcher owned by the model.
    QPointer<QObject> monitor_;
    QPointer<QObject> wakeMonitor_;
    // The running (or last) scan's stream; destroying or cancelling it stops the scan.
    QPointer<ScanStream> scanTask_;
    qint64 scanGeneration_ = 0;
    bool pendingAutopilot_ = false;
    Wrenbase::CategoryClassifier classifier_;
    qint64 historyGeneration_ = 0;
    qint64 refusalGeneration_ = 0; // the latest re-judging of the listed items' refusals
};

} // namespace Spacewren
