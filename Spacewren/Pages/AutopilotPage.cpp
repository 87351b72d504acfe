/*
 * Shows whether automatic cleaning is on, edits the conditions it works under and starts a run by
 * hand. The controls write to AppSettings and the button calls the model; change signals from both
 * lead to refresh(), which sets the widgets from the stored values. The content is built while the
 * constructor makes the scaffold, before the signals are connected and refresh() runs for the
 * first time. Turning Autopilot on or off drives one transition, whose value showOnAmount() turns
 * into the opacity of the rules and the outline of the card.
 */
#include "Spacewren/Pages/AutopilotPage.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/ChipPicker.h"
#include "Spacewren/Design/FadeEffect.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/SectionLabel.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/SettingRow.h"
#include "Spacewren/Design/SwitchToggle.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Model/RelativeDate.h"
#include "Spacewren/Pages/PageScrollArea.h"
#include "Spacewren/Pages/PageSymbol.h"
#include "Spacewren/Services/AppSettings.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace Spacewren {

namespace {

constexpr std::uint32_t autopilotHex = 0xE9C941;
constexpr double rowHeight = 26;
// The opacity of the rules while Autopilot is off, and the lower end of the range in
// showOnAmount().
constexpr double dimmedOpacity = 0.45;

// The pickers hand over doubles, while the labels need whole numbers to print and to compare with
// 0 and 24. Halves round away from zero: 23.6 gives 24 and 2.5 gives 3.
long long wholeNumber(double value) {
    return static_cast<long long>(std::llround(value));
}

// The small green square before each "Never touched" line, its foot on the text's first baseline.
class Bullet : public QWidget {
  public:
    // The height is rounded up so that the square is not cut off: an ascent of 12.4 gives a height
    // of 13, with the square from 7.4 to 12.4. The font must be that of the text beside it, or the
    // feet do not line up.
    explicit Bullet(const QFont& font) : ascent_(QFontMetricsF(font).ascent()) {
        setFixedSize(5, static_cast<int>(std::ceil(ascent_)));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::success());
        painter.drawRoundedRect(QRectF(0, ascent_ - 5, 5, 5), 1, 1);
    }

  private:
    double ascent_;
};

} // namespace

AutopilotPage::AutopilotPage(AppModel& model, AppSettings& settings, QWidget* parent)
    : QWidget(parent), model_(model), settings_(settings) {
    bar_ = new PageBar(QString(), hexColor(autopilotHex));
    auto* runNow = new AccentButton(tr("Run now"), autopilotHex);
    connect(runNow, &QAbstractButton::clicked, this, &AutopilotPage::runNow);
    runNow_ = runNow;
    bar_->addButton(runNow_);

    // makeContent() runs inside this call, so the switches, pickers, card and fade that refresh()
    // uses exist from here on.
    scaffold_ = new SectionScaffold(AppSection::autopilot, QString(), 0, std::nullopt, false, 0,
                                    new PageScrollArea(makeContent()), bar_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    // The loop works because these signals share one member pointer type; a signal with other
    // parameters needs its own connect().
    for (auto signal : {&AppSettings::autopilotEnabledChanged, &AppSettings::autopilotLowSpaceGBChanged,
                        &AppSettings::autopilotEveryHoursChanged, &AppSettings::autopilotIdleHoursChanged,
                        &AppSettings::autopilotDeveloperChanged, &AppSettings::autopilotLastRunChanged,
                        &AppSettings::autopilotLastFreedChanged, &AppSettings::autopilotTotalFreedChanged}) {
        connect(&settings_, signal, this, &AutopilotPage::refresh);
    }
    for (auto signal : {&AppModel::isWorkingChanged, &AppModel::isScanningChanged,
                        &AppModel::isAutopilotRunningChanged, &AppModel::cleanTickChanged}) {
        connect(&model_, signal, this, &AutopilotPage::refresh);
    }
    // Fills in the headline, the detail and the note, which are still empty, and puts the rules at
    // their starting opacity without a movement.
    refresh();
}

// The column is capped at 640 and sits in a page with margins of its own, so that long lines stay
// readable in a wide window.
QWidget* AutopilotPage::makeContent() {
    auto* stack = new QWidget;
    stack->setMaximumWidth(640);
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(makeSwitchCard());
    column->addWidget(makeRules());
    column->addWidget(makeNeverTouched());

    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(32, 22, 32, 22);
    row->setSpacing(0);
    // The stack takes its full 640 points before the trailing space takes any.
    row->addWidget(stack, 1000, Qt::AlignTop);
    // Takes what is left in a wide window and so keeps the column at the leading edge. The stack
    // reaches its limit at a page width of about 704: 640 plus two margins of 32.
    row->addStretch(1);
    return page;
}

QWidget* AutopilotPage::makeSwitchCard() {
    auto* inside = new QWidget;
    auto* row = new QHBoxLayout(inside);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(styledLabel(tr("Clean automatically"), systemFont(15, QFont::DemiBold), Theme::text()));
    auto* subtitle = styledLabel(tr("Works while Spacewren or its menu bar item is running."),
                                 systemFont(12.5), Theme::textTertiary());
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    enabledSwitch_ = new SwitchToggle(settings_.autopilotEnabled(), tr("Clean automatically"),
                                      SwitchToggle::Size::Small, hexColor(autopilotHex));
    // The flip is only stored here. The headline, the rules and the outline follow when
    // autopilotEnabledChanged reaches refresh().
    connect(enabledSwitch_, &SwitchToggle::flipped, this,
            [this](bool on) { settings_.setAutopilotEnabled(on); });
    row->addWidget(enabledSwitch_, 0, Qt::AlignVCenter);
    // The card is kept in a member because showOnAmount() recolours its outline later.
    switchCard_ = card(inside, Theme::cardStroke());
    return switchCard_;
}

QWidget* AutopilotPage::makeRules() {
    // All the rules share this parent, so one setEnabled() and one graphics effect reach every
    // control in it.
    rules_ = new QWidget;
    auto* column = new QVBoxLayout(rules_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    //: Autopilot section header: conditions that trigger a run
    column->addWidget(new SectionLabel(tr("When"), true));
    // Each picker gets its choices, the stored value, a function that turns a value into a chip
    // text, and a callback that stores the pick.
    lowSpace_ = new ChipPicker({10, 20, 50}, settings_.autopilotLowSpaceGB(), &AutopilotPage::lowSpaceLabel,
                               [this](double value) { settings_.setAutopilotLowSpaceGB(value); });
    column->addWidget(new SettingRow(tr("Free space drops below"), rowHeight, lowSpace_));
    // The choice 0 means no schedule, and scheduleLabel() shows it as "Off".
    schedule_ = new ChipPicker({0, 1, 6, 24}, settings_.autopilotEveryHours(), &AutopilotPage::scheduleLabel,
                               [this](double value) { settings_.setAutopilotEveryHours(value); });
    column->addWidget(new SettingRow(tr("And on a schedule"), rowHeight, schedule_));

    //: Autopilot section header: what gets cleaned
    auto* what = new SectionLabel(tr("What"), true);
    // Adds 8 to the column's spacing of 14, which sets the second block apart from the first.
    what->setContentsMargins(0, 8, 0, 0);
    column->addWidget(what);
    // This part of a run cannot be switched off: a mark, not a control.
    column->addWidget(new SettingRow(tr("Caches, logs and temporary files"), rowHeight,
                                     new PageSymbol("checkmark", hexColor(autopilotHex), 12, QSize(12, 12))));
    developerSwitch_ =
        new SwitchToggle(settings_.autopilotDeveloper(), tr("Build folders and package caches"),
                         SwitchToggle::Size::Small, hexColor(autopilotHex));
    connect(developerSwitch_, &SwitchToggle::flipped, this,
            [this](bool on) { settings_.setAutopilotDeveloper(on); });
    column->addWidget(new SettingRow(tr("Build folders and package caches"), rowHeight, developerSwitch_));
    idle_ = new ChipPicker({1, 3, 24}, settings_.autopilotIdleHours(), &AutopilotPage::idleLabel,
                           [this](double value) { settings_.setAutopilotIdleHours(value); });
    column->addWidget(new SettingRow(tr("Only if untouched for"), rowHeight, idle_));

    // The widget takes ownership of the effect; rulesFade_ is only a pointer to it and must not be
    // used once rules_ is gone.
    rulesFade_ = new FadeEffect(rules_);
    rules_->setGraphicsEffect(rulesFade_);
    // 0 off, 1 on: the rules brighten and the card's outline takes the Autopilot colour in one spring.
    onAmount_ = new Transition(this, 0, [this](double on) { showOnAmount(on); });
    return rules_;
}

// These lines are plain text with no setting behind them, and they stay outside rules_, so they do
// not dim when Autopilot is off.
QWidget* AutopilotPage::makeNeverTouched() {
    neverTouched_ = new QWidget;
    auto* column = new QVBoxLayout(neverTouched_);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(9);
    column->addWidget(new SectionLabel(tr("Never touched"), true));
    // The bullet and the label get the same font, since the bullet finds the baseline from the
    // font's ascent.
    const QFont font = systemFont(13);
    for (const QString& text : {
             tr("Your documents, photos, downloads and large files: those always wait for you."),
             tr("Anything a running app has open, and folders changed within the idle time."),
             tr("Everything under Always keep in Settings, plus browser profiles and app data."),
         }) {
        auto* line = new QHBoxLayout;
        line->setSpacing(9);
        // Aligned to the top, so the bullet stays beside the first line when the text wraps.
        line->addWidget(new Bullet(font), 0, Qt::AlignTop);
        auto* label = styledLabel(text, font, Theme::textSecondary());
        label->setWordWrap(true);
        line->addWidget(label, 1, Qt::AlignTop);
        column->addLayout(line);
    }
    return neverTouched_;
}

// Maps the transition to the looks: 0 gives an opacity of 0.45, 0.5 gives 0.45 + 0.55 * 0.5 =
// 0.725, and 1 gives full opacity. The spring can swing past its target, so 1.05 would give
// 1.0275; the clamp holds that at 1.
void AutopilotPage::showOnAmount(double on) {
    rulesFade_->setOpacity(std::clamp(dimmedOpacity + (1 - dimmedOpacity) * on, 0.0, 1.0));
    const QColor off = Theme::cardStroke();
    const QColor lit = withOpacity(hexColor(autopilotHex), 0.5);
    // At or beyond either end the exact colour is used, which also covers values outside 0 to 1
    // while the spring settles.
    if (on <= 0) {
        switchCard_->setStroke(off);
    } else if (on >= 1) {
        switchCard_->setStroke(lit);
    } else {
        // Each channel, alpha included, moves in a straight line between the two colours: from 0.2
        // to 0.6, half way is 0.4.
        auto mix = [on](float a, float b) { return static_cast<float>(a + (b - a) * std::min(on, 1.0)); };
        switchCard_->setStroke(QColor::fromRgbF(mix(off.redF(), lit.redF()), mix(off.greenF(), lit.greenF()),
                                                mix(off.blueF(), lit.blueF()),
                                                mix(off.alphaF(), lit.alphaF())));
    }
}

double AutopilotPage::rulesOpacity() const {
    return rulesFade_->opacity();
}

// Any of the twelve connected signals may call this, so it sets everything anew and does not
// depend on which value changed.
void AutopilotPage::refresh() {
    const bool on = settings_.autopilotEnabled();
    //: Autopilot state headline
    const QString headline = on ? tr("On") : tr("Off");
    scaffold_->setHeadline(headline, 0);
    // Stays empty until at least one byte has been freed, so the page does not boast of a total of
    // zero.
    std::optional<QString> detail;
    if (settings_.autopilotTotalFreed() >= 1) {
        //: Placeholder is a byte size, e.g. 3.2 GB
        detail = tr("%1 freed on disk so far").arg(formatBytes(settings_.autopilotTotalFreed()));
    }
    scaffold_->setDetail(detail);
    scaffold_->setScanning(model_.isAutopilotRunning());
    scaffold_->setBurst(static_cast<int>(model_.cleanTick()));

    enabledSwitch_->setOn(on);
    rules_->setEnabled(on);
    // An empty shownOn_ differs from both true and false, so the first call always gets in here.
    // Later calls get in only when the state has changed, so a scan signal, for instance, does not
    // restart the spring.
    if (shownOn_ != on) {
        const double target = on ? 1.0 : 0.0;
        // This asks whether a state has been shown before, not whether that state was "on". The
        // first state appears at once; say the page opens with Autopilot on, then it starts at 1,
        // and a later switch-off animates to 0.
        if (shownOn_) {
            onAmount_->animate(target, Timing::spring(0.3, 0.85));
        } else {
            onAmount_->set(target);
            showOnAmount(target);
        }
        shownOn_ = on;
    }
    // The stored values are put back into the controls, so a change made elsewhere shows here too.
    lowSpace_->setSelection(settings_.autopilotLowSpaceGB());
    schedule_->setSelection(settings_.autopilotEveryHours());
    idle_->setSelection(settings_.autopilotIdleHours());
    developerSwitch_->setOn(settings_.autopilotDeveloper());

    const bool busy = model_.isWorking() || model_.isScanning();
    // The relative time is worked out against the model's clock at this moment, so the note moves
    // on only when refresh() runs again.
    bar_->setNote(lastRunText(settings_.autopilotLastRun(), settings_.autopilotLastFreed(), model_.now()));
    bar_->setWorking(busy);
    // A run by hand needs Autopilot switched on and neither work nor a scan in progress.
    runNow_->setEnabled(on && !busy);
}

// Only starts the run; progress and result come back through the signals of the model and the
// settings.
void AutopilotPage::runNow() {
    model_.startAutopilot();
}

// The current time is passed in, so the text does not depend on a clock read in here. Without a
// run, lastFreed is ignored.
QString AutopilotPage::lastRunText(const std::optional<Wrenbase::Date>& lastRun, std::int64_t lastFreed,
                                   Wrenbase::Date now) {
    if (!lastRun) {
        return tr("Hasn't run yet.");
    }
    const QString relative = RelativeDate::text(*lastRun, now);
    // Zero and negative amounts both read as nothing freed, which avoids a line such as "0 bytes
    // freed".
    if (lastFreed < 1) {
        //: %1 is a relative time, e.g. "2 hours ago"
        return tr("Last run %1: nothing was freed.").arg(relative);
    }
    //: %1 is a relative time, e.g. "2 hours ago"; %2 is a byte size, e.g. 3.2 GB
    return tr("Last run %1: %2 freed on disk.").arg(relative, formatBytes(lastFreed));
}

QString AutopilotPage::lowSpaceLabel(double gigabytes) {
    //: Free-space threshold in gigabytes
    return tr("%1 GB").arg(wholeNumber(gigabytes));
}

// Compares after rounding, so 0.4 counts as 0 and shows "Off". Of the offered values, 0 gives
// "Off", 1 gives "Every 1 h", 6 gives "Every 6 h" and 24 gives "Daily".
QString AutopilotPage::scheduleLabel(double hours) {
    const long long whole = wholeNumber(hours);
    if (whole == 0) {
        //: Schedule chip: no schedule
        return tr("Off");
    }
    if (whole == 24) {
        //: Schedule chip
        return tr("Daily");
    }
    //: Schedule chip, hours; keep short
    return tr("Every %1 h").arg(whole);
}

// Unlike the schedule, 0 has no meaning of its own here and would read "0 h"; the picker's choices
// start at 1.
QString AutopilotPage::idleLabel(double hours) {
    const long long whole = wholeNumber(hours);
    if (whole == 24) {
        //: Idle time chip
        return tr("A day");
    }
    //: Idle time chip in hours; keep short
    return tr("%1 h").arg(whole);
}

} // namespace Spacewren
