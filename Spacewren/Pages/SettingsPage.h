#pragma once

#include "Spacewren/Services/CleaningMode.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QComboBox;
class QScrollArea;
class QVBoxLayout;

namespace Spacewren {

class AdvancedSettings;
class AppSettings;
class FormSection;
class PathListEditor;
class SegmentedPicker;
class SoftwareUpdater;
class SwitchToggle;
class UpdateSettings;
class ValueStepper;

// The settings section's page: one form of alerts, scanning, project folders, cleaning, motion, updates,
// the advanced part and "Show setup again". Every control writes its setting at once; the page follows the
// settings as they change.
class SettingsPage : public QWidget {
    Q_OBJECT

  public:
    SettingsPage(AppSettings& settings, std::function<void()> onShowSetup, QWidget* parent = nullptr);
    // As above over a given updater (tests; the application's page uses the shared one).
    SettingsPage(AppSettings& settings, std::function<void()> onShowSetup, SoftwareUpdater& updater,
                 QWidget* parent = nullptr);

    // The texts the controls show for a value.
    static QString lowSpaceText(double gigabytes);
    static QString fillRateText(double gigabytes);
    static QString sizeLabel(double gigabytes);
    static QString keepPeriodLabel(double days);
    static QString cleaningFooter(CleaningMode mode);
    // What closing the window does: with a tray it stays there; without one it keeps running only for a
    // background duty.
    static QString closingText(bool hasTray, bool hasDuty);

    ValueStepper* lowSpaceStepper() const { return lowSpace_; }
    ValueStepper* fillRateStepper() const { return fillRate_; }
    QComboBox* largeFilePicker() const { return largeFile_; }
    PathListEditor* projectEditor() const { return projects_; }
    SegmentedPicker* modePicker() const { return mode_; }
    QComboBox* keepPicker() const { return keepDays_; }
    SwitchToggle* animationsSwitch() const { return animations_; }
    FormSection* cleaningSection() const { return cleaning_; }
    FormSection* alertsSection() const { return alerts_; }
    UpdateSettings* updateSettings() const { return updates_; }
    AdvancedSettings* advancedSettings() const { return advanced_; }
    QAbstractButton* showSetupButton() const { return showSetup_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Scrolls the update section into view, now and once the page is laid out.
    void showUpdates();

  private:
    void refresh();
    void rebuildProjects();

    AppSettings& settings_;
    std::function<void()> onShowSetup_;
    QScrollArea* scroll_;
    ValueStepper* lowSpace_;
    ValueStepper* fillRate_;
    QComboBox* largeFile_;
    FormSection* projectSection_;
    PathListEditor* projects_ = nullptr;
    SegmentedPicker* mode_;
    QComboBox* keepDays_;
    FormSection* cleaning_;
    FormSection* alerts_;
    SwitchToggle* animations_;
    UpdateSettings* updates_;
    AdvancedSettings* advanced_;
    QAbstractButton* showSetup_;
    // Whether the desktop shows the tray icon, as the tray presence last said.
    bool hasTray_ = false;
};

} // namespace Spacewren
