#pragma once

#include "Spacewren/Pages/FormSection.h"

#include "Spacewren/Updates/Updater.h"
#include "Wrenbase/Date.h"

#include <optional>

class QAbstractButton;
class QLabel;

namespace Spacewren {

class SoftwareUpdater;
class SwitchToggle;

// The update section of the settings: the two automatic switches, the last check and "Check Now", all
// through the shared updater, and what the last check found. A build without an update feed says so.
class UpdateSettings : public FormSection {
    Q_OBJECT

  public:
    explicit UpdateSettings(SoftwareUpdater& updater, QWidget* parent = nullptr);

    // "Not checked yet", or "Last checked" and how long ago `lastCheck` was before `now`.
    static QString lastCheckText(const std::optional<Wrenbase::Date>& lastCheck, Wrenbase::Date now);
    // The newer version found and the verified file it was saved as (empty when none), or why the last check
    // or download failed; that the application is up to date when a check has `answered` with neither; else
    // empty.
    static QString foundText(const QString& version, const QString& downloadedFile, const QString& error,
                             bool answered = false);
    // How far a download has come, with its version; after why a check failed meanwhile, when one did.
    static QString progressText(const Spacewren::Updater::DownloadProgress& progress,
                                const QString& checkError = {});

    SwitchToggle* checksSwitch() const { return checks_; }
    SwitchToggle* downloadsSwitch() const { return downloads_; }
    QAbstractButton* checkNowButton() const { return checkNow_; }
    QLabel* lastCheckLabel() const { return lastCheck_; }
    QLabel* foundLabel() const { return found_; }
    QAbstractButton* getUpdateButton() const { return getUpdate_; }

  private:
    void refresh();

    SoftwareUpdater& updater_;
    SwitchToggle* checks_;
    SwitchToggle* downloads_;
    QAbstractButton* checkNow_;
    QLabel* lastCheck_;
    QAbstractButton* getUpdate_;
    QWidget* foundRow_;
    QLabel* found_;
};

} // namespace Spacewren
