#pragma once

#include "Spacewren/Onboarding/StepLayout.h"

#include <QTimer>

#include <functional>

class QAbstractButton;
class QLabel;

namespace Spacewren {

class AppSettings;

// The Full Disk Access page: why the permission is needed, how to grant it, and a status line that notices
// on its own when it is granted (a probe every 1.5 s while missing, and whenever the application becomes
// active). "Continue without" records the decline in the settings' user defaults.
class AccessStep : public StepLayout {
    Q_OBJECT

  public:
    // `footerBack` is empty when the step is the flow's first; the indicator shows `stepIndex` of
    // `stepCount`; `onDone` leaves the step forward.
    AccessStep(AppSettings& settings, std::function<void()> footerBack, int stepCount, int stepIndex,
               std::function<void()> onDone, QWidget* parent = nullptr);

    // The polling period while the permission is missing.
    static constexpr int pollMilliseconds = 1500;

    bool granted() const { return granted_; }
    bool openedSettings() const { return openedSettings_; }
    bool isPolling() const { return poll_.isActive(); }
    QLabel* statusLabel() const { return statusText_; }
    QWidget* iconTile() const { return tile_; }

    // Replaces what "Open System Settings" opens (tests keep it from opening anything).
    void setOpenSettings(std::function<void()> open) { openSettings_ = std::move(open); }

    // Probes once: a newly seen permission removes the decline record; `granted` follows the answer.
    void recheckAccess();
    // "Continue without": records the decline now, then leaves the step.
    void declineAccess();
    // "Open System Settings".
    void openAccessSettings();

  private:
    void setGranted(bool granted);
    void watchAccess();
    void rebuildStatus();
    OnboardingFooter* makeFooter();

    AppSettings& settings_;
    std::function<void()> footerBack_;
    int stepCount_;
    int stepIndex_;
    std::function<void()> onDone_;
    std::function<void()> openSettings_;
    bool granted_ = false;
    bool openedSettings_ = false;
    QTimer poll_;
    QWidget* status_ = nullptr;
    QLabel* statusText_ = nullptr;
    QWidget* tile_ = nullptr;
};

} // namespace Spacewren
