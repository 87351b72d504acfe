#pragma once

#include "Wrenbase/Date.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QAbstractButton;
class QGraphicsOpacityEffect;

namespace Spacewren {

class AppModel;
class AppSettings;
class CardFrame;
class ChipPicker;
class PageBar;
class SectionScaffold;
class SwitchToggle;
class Transition;

// The control panel of the Autopilot: its switch, when a run starts, what it cleans and leaves alone, the
// last run and the lifetime total, and "Run now". Every control writes a setting; the page removes nothing
// itself.
class AutopilotPage : public QWidget {
    Q_OBJECT

  public:
    AutopilotPage(AppModel& model, AppSettings& settings, QWidget* parent = nullptr);

    // The bar's note about the last run, its time relative to `now`.
    static QString lastRunText(const std::optional<Wrenbase::Date>& lastRun, std::int64_t lastFreed,
                               Wrenbase::Date now);
    // Chip texts; a value is shown as a whole number.
    static QString lowSpaceLabel(double gigabytes);
    static QString scheduleLabel(double hours);
    static QString idleLabel(double hours);

    // Asks the model for a run; it starts one only when Autopilot is on and the model is idle.
    void runNow();

    SectionScaffold* scaffold() const { return scaffold_; }
    CardFrame* switchCard() const { return switchCard_; }
    SwitchToggle* enabledSwitch() const { return enabledSwitch_; }
    SwitchToggle* developerSwitch() const { return developerSwitch_; }
    QWidget* rules() const { return rules_; }
    // The rules' opacity as drawn now (it eases to its target).
    double rulesOpacity() const;
    ChipPicker* lowSpacePicker() const { return lowSpace_; }
    ChipPicker* schedulePicker() const { return schedule_; }
    ChipPicker* idlePicker() const { return idle_; }
    QWidget* neverTouched() const { return neverTouched_; }
    PageBar* bar() const { return bar_; }
    QAbstractButton* runNowButton() const { return runNow_; }

  private:
    void showOnAmount(double on);
    void refresh();
    QWidget* makeContent();
    QWidget* makeSwitchCard();
    QWidget* makeRules();
    QWidget* makeNeverTouched();

    AppModel& model_;
    AppSettings& settings_;
    SectionScaffold* scaffold_ = nullptr;
    CardFrame* switchCard_ = nullptr;
    SwitchToggle* enabledSwitch_ = nullptr;
    SwitchToggle* developerSwitch_ = nullptr;
    QWidget* rules_ = nullptr;
    QGraphicsOpacityEffect* rulesFade_ = nullptr;
    Transition* onAmount_ = nullptr;
    ChipPicker* lowSpace_ = nullptr;
    ChipPicker* schedule_ = nullptr;
    ChipPicker* idle_ = nullptr;
    QWidget* neverTouched_ = nullptr;
    PageBar* bar_ = nullptr;
    QAbstractButton* runNow_ = nullptr;
    std::optional<bool> shownOn_;
};

} // namespace Spacewren
