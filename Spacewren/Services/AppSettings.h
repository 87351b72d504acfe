#pragma once

#include "Spacewren/Services/CleaningMode.h"

#include "Platform/UserDefaults.h"
#include "Wrenbase/Date.h"
#include "Wrenbase/Removal/FreedTotal.h"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Spacewren {

struct SettingSpec;

// Every user setting of the application and its bookkeeping values, persisted in the user defaults one key
// per value. Key, type, default, the rule on reading (snap, clamp or fall back to the default; a value of the
// wrong type counts as missing) and change signal of each are one row of SettingsTable.h. Setting stores the
// value as given, tells observers only when it differs, and writes it at once. Values read at start-up are
// never written back.
//
// The keep list is not in the user defaults: it is loaded once through the loader and every change is handed
// to the saver; `keepListUnreadable` says that the load or the last save failed. Lives on the main thread.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(double largeFileMinGB READ largeFileMinGB WRITE setLargeFileMinGB NOTIFY largeFileMinGBChanged)
    Q_PROPERTY(double lowSpaceGB READ lowSpaceGB WRITE setLowSpaceGB NOTIFY lowSpaceGBChanged)
    Q_PROPERTY(
        double fillRateAlertGB READ fillRateAlertGB WRITE setFillRateAlertGB NOTIFY fillRateAlertGBChanged)
    Q_PROPERTY(std::vector<std::string> projectRoots READ projectRoots WRITE setProjectRoots NOTIFY
                   projectRootsChanged)
    Q_PROPERTY(std::vector<std::string> keepPaths READ keepPaths WRITE setKeepPaths NOTIFY keepPathsChanged)
    Q_PROPERTY(bool keepListUnreadable READ keepListUnreadable WRITE setKeepListUnreadable NOTIFY
                   keepListUnreadableChanged)
    Q_PROPERTY(Spacewren::CleaningMode cleaningMode READ cleaningMode WRITE setCleaningMode NOTIFY
                   cleaningModeChanged)
    Q_PROPERTY(double trashKeepDays READ trashKeepDays WRITE setTrashKeepDays NOTIFY trashKeepDaysChanged)
    Q_PROPERTY(std::set<std::string> disabledProtections READ disabledProtections WRITE setDisabledProtections
                   NOTIFY disabledProtectionsChanged)
    Q_PROPERTY(bool onboardingCompleted READ onboardingCompleted WRITE setOnboardingCompleted NOTIFY
                   onboardingCompletedChanged)
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled WRITE setAnimationsEnabled NOTIFY
                   animationsEnabledChanged)
    Q_PROPERTY(
        bool autopilotEnabled READ autopilotEnabled WRITE setAutopilotEnabled NOTIFY autopilotEnabledChanged)
    Q_PROPERTY(double autopilotLowSpaceGB READ autopilotLowSpaceGB WRITE setAutopilotLowSpaceGB NOTIFY
                   autopilotLowSpaceGBChanged)
    Q_PROPERTY(double autopilotEveryHours READ autopilotEveryHours WRITE setAutopilotEveryHours NOTIFY
                   autopilotEveryHoursChanged)
    Q_PROPERTY(double autopilotIdleHours READ autopilotIdleHours WRITE setAutopilotIdleHours NOTIFY
                   autopilotIdleHoursChanged)
    Q_PROPERTY(bool autopilotDeveloper READ autopilotDeveloper WRITE setAutopilotDeveloper NOTIFY
                   autopilotDeveloperChanged)
    Q_PROPERTY(std::optional<Wrenbase::Date> autopilotLastRun READ autopilotLastRun WRITE setAutopilotLastRun
                   NOTIFY autopilotLastRunChanged)
    Q_PROPERTY(std::int64_t autopilotLastFreed READ autopilotLastFreed WRITE setAutopilotLastFreed NOTIFY
                   autopilotLastFreedChanged)
    Q_PROPERTY(std::int64_t autopilotTotalFreed READ autopilotTotalFreed WRITE setAutopilotTotalFreed NOTIFY
                   autopilotTotalFreedChanged)
    Q_PROPERTY(Wrenbase::FreedTotal freedTotal READ freedTotal WRITE setFreedTotal NOTIFY freedTotalChanged)

  public:
    // Returns the keep list; throws when it cannot be read.
    using KeepListLoader = std::function<std::vector<std::string>()>;
    // Stores the whole keep list; throws when it cannot.
    using KeepListSaver = std::function<void(const std::vector<std::string>&)>;

    // Reads every value from `defaults` and loads the keep list; writes nothing. `home` is the folder the
    // default project roots are looked for in.
    AppSettings(Platform::UserDefaults defaults, const KeepListLoader& loader, KeepListSaver saver,
                const std::filesystem::path& home, QObject* parent = nullptr);
    // As above, for the real home folder.
    AppSettings(Platform::UserDefaults defaults, const KeepListLoader& loader, KeepListSaver saver,
                QObject* parent = nullptr);

    // "Developer", "Projects", "Code" and "Documents/Code" in `home`, in this order, those that exist now.
    static std::vector<std::string> defaultProjectRoots(const std::filesystem::path& home);

    const Platform::UserDefaults& defaults() const { return defaults_; }

    double largeFileMinGB() const { return largeFileMinGB_; }
    double lowSpaceGB() const { return lowSpaceGB_; }
    double fillRateAlertGB() const { return fillRateAlertGB_; }
    const std::vector<std::string>& projectRoots() const { return projectRoots_; }
    const std::vector<std::string>& keepPaths() const { return keepPaths_; }
    bool keepListUnreadable() const { return keepListUnreadable_; }
    // The flag comes from a failed save rather than from the load at start-up.
    bool keepListSaveFailed() const { return keepListSaveFailed_; }
    // Where the loader copies a list it cannot read ("keep.json.broken"); empty when no copy is ever made.
    const std::filesystem::path& keepListBackup() const { return keepListBackup_; }
    void setKeepListBackup(std::filesystem::path location) { keepListBackup_ = std::move(location); }
    // Set when the settings file could not be read at start-up and every setting began from its default:
    // the copy of the damaged file, empty when none could be made.
    const std::optional<std::filesystem::path>& settingsBackup() const { return settingsBackup_; }
    Spacewren::CleaningMode cleaningMode() const { return cleaningMode_; }
    double trashKeepDays() const { return trashKeepDays_; }
    const std::set<std::string>& disabledProtections() const { return disabledProtections_; }
    bool onboardingCompleted() const { return onboardingCompleted_; }
    bool animationsEnabled() const { return animationsEnabled_; }
    bool autopilotEnabled() const { return autopilotEnabled_; }
    double autopilotLowSpaceGB() const { return autopilotLowSpaceGB_; }
    double autopilotEveryHours() const { return autopilotEveryHours_; }
    double autopilotIdleHours() const { return autopilotIdleHours_; }
    bool autopilotDeveloper() const { return autopilotDeveloper_; }
    const std::optional<Wrenbase::Date>& autopilotLastRun() const { return autopilotLastRun_; }
    std::int64_t autopilotLastFreed() const { return autopilotLastFreed_; }
    std::int64_t autopilotTotalFreed() const { return autopilotTotalFreed_; }
    const Wrenbase::FreedTotal& freedTotal() const { return freedTotal_; }

    void setLargeFileMinGB(double value);
    void setLowSpaceGB(double value);
    void setFillRateAlertGB(double value);
    void setProjectRoots(const std::vector<std::string>& value);
    void setKeepPaths(const std::vector<std::string>& value);
    void setKeepListUnreadable(bool value);
    void setCleaningMode(Spacewren::CleaningMode value);
    void setTrashKeepDays(double value);
    void setDisabledProtections(const std::set<std::string>& value);
    void setOnboardingCompleted(bool value);
    void setAnimationsEnabled(bool value);
    void setAutopilotEnabled(bool value);
    void setAutopilotLowSpaceGB(double value);
    void setAutopilotEveryHours(double value);
    void setAutopilotIdleHours(double value);
    void setAutopilotDeveloper(bool value);
    void setAutopilotLastRun(const std::optional<Wrenbase::Date>& value);
    void setAutopilotLastFreed(std::int64_t value);
    void setAutopilotTotalFreed(std::int64_t value);
    void setFreedTotal(const Wrenbase::FreedTotal& value);

    // In-place changes of the keep list; each counts as setting the whole list.
    void appendKeepPath(const std::string& path);
    // Removes every entry equal to `path`.
    void removeKeepPath(const std::string& path);

  signals:
    void largeFileMinGBChanged();
    void lowSpaceGBChanged();
    void fillRateAlertGBChanged();
    void projectRootsChanged();
    void keepPathsChanged();
    void keepListUnreadableChanged();
    void cleaningModeChanged();
    void trashKeepDaysChanged();
    void disabledProtectionsChanged();
    void onboardingCompletedChanged();
    void animationsEnabledChanged();
    void autopilotEnabledChanged();
    void autopilotLowSpaceGBChanged();
    void autopilotEveryHoursChanged();
    void autopilotIdleHoursChanged();
    void autopilotDeveloperChanged();
    void autopilotLastRunChanged();
    void autopilotLastFreedChanged();
    void autopilotTotalFreedChanged();
    void freedTotalChanged();

  private:
    // Stores `value` in `member`, runs `write` and emits the row's signal when the value changed.
    template <typename T, typename Write>
    void store(const SettingSpec& spec, T& member, const T& value, Write write);
    void writeFreedTotal(const Wrenbase::FreedTotal& total);

    Platform::UserDefaults defaults_;
    KeepListSaver onKeepChange_;
    double largeFileMinGB_ = 0;
    double lowSpaceGB_ = 0;
    double fillRateAlertGB_ = 0;
    std::vector<std::string> projectRoots_;
    std::vector<std::string> keepPaths_;
    bool keepListUnreadable_ = false;
    bool keepListSaveFailed_ = false;
    std::filesystem::path keepListBackup_;
    std::optional<std::filesystem::path> settingsBackup_;
    Spacewren::CleaningMode cleaningMode_ = CleaningMode::safe;
    double trashKeepDays_ = 0;
    std::set<std::string> disabledProtections_;
    bool onboardingCompleted_ = false;
    bool animationsEnabled_ = false;
    bool autopilotEnabled_ = false;
    double autopilotLowSpaceGB_ = 0;
    double autopilotEveryHours_ = 0;
    double autopilotIdleHours_ = 0;
    bool autopilotDeveloper_ = false;
    std::optional<Wrenbase::Date> autopilotLastRun_;
    std::int64_t autopilotLastFreed_ = 0;
    std::int64_t autopilotTotalFreed_ = 0;
    Wrenbase::FreedTotal freedTotal_;
};

} // namespace Spacewren
