/*
 * Builds a scrolling form whose controls start from the stored settings and write each change
 * straight back through their callbacks. The settings' change signals lead the other way: refresh
 * copies the stored values into the controls again and picks the footers of the alerts and
 * cleaning sections, while a change of the project folders replaces the list editor through
 * rebuildProjects. The tray's state arrives by its own callback and is kept in hasTray_ for the
 * next refresh. The signals are connected at the end of the constructor, because refresh uses the
 * controls created before.
 */
#include "Spacewren/Pages/SettingsPage.h"

#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/OptionPicker.h"
#include "Spacewren/Design/PathListEditor.h"
#include "Spacewren/Design/SegmentedPicker.h"
#include "Spacewren/Design/SwitchToggle.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Design/ValueStepper.h"
#include "Spacewren/Desktop/TrayPresence.h"
#include "Spacewren/Pages/AdvancedSettings.h"
#include "Spacewren/Pages/ChosenPaths.h"
#include "Spacewren/Pages/FormSection.h"
#include "Spacewren/Pages/UpdateSettings.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/BackgroundDuty.h"
#include "Spacewren/Services/SettingsTable.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace Spacewren {

namespace {

// The whole part of a value, as every value text shows it.
int whole(double value) {
    // Cuts towards zero and does not round, so 2.9 becomes 2.
    return static_cast<int>(std::trunc(value));
}

// A picker offers exactly the values its setting can read as.
std::vector<double> choicesOf(const SettingSpec& spec) {
    return {spec.choices.begin(), spec.choices.end()};
}

} // namespace

SettingsPage::SettingsPage(AppSettings& settings, std::function<void()> onShowSetup, QWidget* parent)
    : SettingsPage(settings, std::move(onShowSetup), SoftwareUpdater::shared(), parent) {}

SettingsPage::SettingsPage(AppSettings& settings, std::function<void()> onShowSetup, SoftwareUpdater& updater,
                           QWidget* parent)
    : QWidget(parent), settings_(settings), onShowSetup_(std::move(onShowSetup)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll_ = scroll;
    // The controls inside take the focus; the area scrolls to them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's width, so with the horizontal bar off the form narrows
    // with the page.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // A quiet dark scroller instead of the style's light one.
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 1px 4px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 60); border-radius: 3px; "
        "min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    outer->addWidget(scroll);

    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(12, 24, 12, 32);
    auto* form = new QWidget;
    // The form grows to 720 pixels and no further; in a wider page the stretch added after it
    // takes the rest.
    form->setMaximumWidth(720);
    holderLayout->addWidget(form, 1, Qt::AlignTop);
    holderLayout->addStretch(0);
    // The form is as tall as its rows need; the scroll area scrolls what the page cannot show.
    holderLayout->setSizeConstraint(QLayout::SetMinimumSize);
    scroll->setWidget(holder);
    // Set again because QScrollArea::setWidget turns the automatic background fill of its widget
    // on; without this the holder would paint over the page's ground.
    holder->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);

    // Alerts
    auto* alerts = new FormSection(tr("Alerts"));
    // A stepper's range is its setting's bounds, so every stored value is a position of it.
    lowSpace_ = new ValueStepper(settings_.lowSpaceGB(), Settings::lowSpaceGB.low, Settings::lowSpaceGB.high,
                                 &SettingsPage::lowSpaceText,
                                 [this](double value) { settings_.setLowSpaceGB(value); });
    alerts->addLabelledRow(tr("Warn when free space is below"), lowSpace_);
    fillRate_ = new ValueStepper(settings_.fillRateAlertGB(), Settings::fillRateAlertGB.low,
                                 Settings::fillRateAlertGB.high, &SettingsPage::fillRateText,
                                 [this](double value) { settings_.setFillRateAlertGB(value); });
    alerts->addLabelledRow(tr("Warn when the disk fills faster than"), fillRate_);
    alerts_ = alerts;
    layout->addWidget(alerts);

    // Scanning
    auto* scanning = new FormSection(tr("Scanning", "Settings section header: what the scan looks at"));
    largeFile_ =
        optionPicker(choicesOf(Settings::largeFileMinGB), settings_.largeFileMinGB(),
                     &SettingsPage::sizeLabel, [this](double value) { settings_.setLargeFileMinGB(value); });
    scanning->addLabelledRow(tr("Show files larger than"), largeFile_);
    scanning->setFooter(tr("Changes apply on the next scan."));
    layout->addWidget(scanning);

    // Project folders
    projectSection_ = new FormSection(tr("Project folders"));
    projectSection_->setFooter(tr("Spacewren looks for old node_modules, build and target folders here."));
    layout->addWidget(projectSection_);
    // The first call finds no old editor and only adds one; later calls replace it.
    rebuildProjects();

    // Cleaning
    cleaning_ = new FormSection(tr("Cleaning", "Settings section header"));
    // Position 0 is Safe and 1 is Full; the start value here, the callback below and refresh share
    // this mapping and must change together.
    mode_ = new SegmentedPicker({tr("Safe", "Cleaning mode: personal files go to the Trash"),
                                 tr("Full", "Cleaning mode: everything is deleted at once")},
                                settings_.cleaningMode() == CleaningMode::full ? 1 : 0, [this](int index) {
                                    settings_.setCleaningMode(index == 1 ? CleaningMode::full
                                                                         : CleaningMode::safe);
                                });
    cleaning_->addLabelledRow(tr("Cleaning mode"), mode_);
    keepDays_ = optionPicker(choicesOf(Settings::trashKeepDays), settings_.trashKeepDays(),
                             &SettingsPage::keepPeriodLabel,
                             [this](double value) { settings_.setTrashKeepDays(value); });
    cleaning_->addLabelledRow(tr("Empty from the Trash"), keepDays_);
    layout->addWidget(cleaning_);

    // Motion
    auto* motion = new FormSection(tr("Motion", "Settings section header: animations"));
    animations_ = new SwitchToggle(settings_.animationsEnabled(), tr("Animations"));
    connect(animations_, &SwitchToggle::flipped, this,
            [this](bool on) { settings_.setAnimationsEnabled(on); });
    motion->addLabelledRow(tr("Animations"), animations_);
    motion->setFooter(tr("Pixel effects, particles and transitions. With animations off, screens change at "
                         "once; macOS Reduce motion also tones them down."));
    layout->addWidget(motion);

    updates_ = new UpdateSettings(updater);
    layout->addWidget(updates_);

    advanced_ = new AdvancedSettings(settings_);
    layout->addWidget(advanced_);

    auto* setup = new FormSection(tr("Welcome screens"));
    auto* button = new PillButton(tr("Show setup again"));
    button->setFont(systemFont(13, QFont::Medium));
    showSetup_ = button;
    connect(showSetup_, &QAbstractButton::clicked, this, [this] {
        if (onShowSetup_) {
            onShowSetup_();
        }
    });
    setup->addLabelledRow(tr("Walks through the welcome screens and disk access again."), showSetup_);
    layout->addWidget(setup);
    layout->addStretch(1);

    // Autopilot's switch changes what closing the window does.
    for (const SettingSpec* shown :
         {&Settings::lowSpaceGB, &Settings::fillRateAlertGB, &Settings::largeFileMinGB,
          &Settings::cleaningMode, &Settings::trashKeepDays, &Settings::animationsEnabled,
          &Settings::autopilotEnabled}) {
        // Each entry's changed member names the signal to listen to. One slot is enough for them,
        // since refresh reads the values anew.
        connect(&settings_, shown->changed, this, &SettingsPage::refresh);
    }
    connect(&settings_, Settings::projectRoots.changed, this, &SettingsPage::rebuildProjects);
    // So does a tray that comes or goes, also one the desktop shows only after this page was built.
    TrayPresence::follow(this, [this](bool hasTray) {
        hasTray_ = hasTray;
        refresh();
    });
}

// Finds the offset of the update section inside the holder and gives it to the scroll bar, which
// cuts it to its range.
void SettingsPage::showUpdates() {
    const auto scroll = [this] {
        // The section's position is right only after the layout has run, so a pending layout is
        // carried out before measuring.
        if (QWidget* holder = scroll_->widget(); holder != nullptr && holder->layout() != nullptr) {
            holder->layout()->activate();
        }
        // The section's top at the top of the page, as far as the page scrolls.
        scroll_->verticalScrollBar()->setValue(updates_->mapTo(scroll_->widget(), QPoint(0, 0)).y());
    };
    scroll();
    // The second pass runs from the event loop, for a page that was just shown and had no final
    // size yet. With this as context the timer is dropped if the page goes first.
    QTimer::singleShot(0, this, scroll);
}

QString SettingsPage::lowSpaceText(double gigabytes) {
    return tr("%1 GB", "File size threshold in gigabytes").arg(whole(gigabytes));
}

QString SettingsPage::fillRateText(double gigabytes) {
    // Zero is the stored form of a switched-off alert, so it gets a word instead of a size.
    if (gigabytes == 0) {
        return tr("Off", "Fill-rate alert is turned off");
    }
    return tr("%1 GB an hour", "Fill-rate alert threshold").arg(whole(gigabytes));
}

QString SettingsPage::sizeLabel(double gigabytes) {
    // One gigabyte counts as 1000 megabytes here: 0.5 gives 500 MB, while 1 and above are shown in
    // whole gigabytes.
    if (gigabytes < 1) {
        return tr("%1 MB", "File size threshold in megabytes").arg(whole(gigabytes * 1000));
    }
    return tr("%1 GB", "File size threshold in gigabytes").arg(whole(gigabytes));
}

QString SettingsPage::keepPeriodLabel(double days) {
    // Zero stands for no emptying at all and must not reach the plural text below.
    if (days == 0) {
        return tr("Never", "Trash keep period: leave items until the user empties the Trash");
    }
    const int count = whole(days);
    // The count goes in as the plural number, so the translation picks the form for it and fills
    // %n: 30 gives After 30 days.
    return tr("After %n days", "Trash keep period; plural variants by day count", count);
}

QString SettingsPage::cleaningFooter(CleaningMode mode) {
    if (mode == CleaningMode::full) {
        return tr(
            "Everything is deleted right away, without the Trash. Spacewren asks once before deleting "
            "anything that doesn't rebuild on its own. Uninstalled apps, duplicates and backups still go "
            "to the Trash.");
    }
    return tr(
        "Caches, logs and build files are deleted right away: they rebuild on their own. Everything else "
        "goes to the Trash, so you can put it back, and Spacewren empties only what it put there.");
}

// Brings the controls and the two changing footers in line with the settings, whichever of them
// changed.
void SettingsPage::refresh() {
    lowSpace_->setValue(settings_.lowSpaceGB());
    fillRate_->setValue(settings_.fillRateAlertGB());
    // The pickers are set by looking up the stored value among their items; findData answers -1
    // for a value that is not there, and the combo box then shows no choice.
    largeFile_->setCurrentIndex(largeFile_->findData(settings_.largeFileMinGB()));
    mode_->setSelected(settings_.cleaningMode() == CleaningMode::full ? 1 : 0);
    keepDays_->setCurrentIndex(keepDays_->findData(settings_.trashKeepDays()));
    animations_->setOn(settings_.animationsEnabled());
    cleaning_->setFooter(cleaningFooter(settings_.cleaningMode()));
    // This footer depends on more than its own section: on the tray and on settings such as
    // Autopilot's switch.
    alerts_->setFooter(closingText(hasTray_, hasBackgroundDuty(settings_)));
}

// The tray is asked about first, so hasDuty matters only without one: (true, false) and (true,
// true) give the same text.
QString SettingsPage::closingText(bool hasTray, bool hasDuty) {
    if (hasTray) {
        return tr("Closing the window keeps Spacewren in the tray: quit it from there or from the Spacewren "
                  "menu.");
    }
    if (hasDuty) {
        return tr(
            "This desktop has no tray: closing the window keeps Spacewren running for Autopilot, alerts "
            "and the Trash. Open Spacewren again to bring the window back; quit it from the Spacewren "
            "menu.");
    }
    return tr(
        "This desktop has no tray: with Autopilot, fill-rate alerts and emptying the Trash off, closing "
        "the window quits Spacewren.");
}

// Replaces the whole editor with one built from the stored folders. It is the only row this page
// adds to the section, so adding at the end keeps its place.
void SettingsPage::rebuildProjects() {
    // The old editor may be running the action that changed the list.
    if (projects_ != nullptr) {
        // Hiding and unparenting take the old editor out of the page at once, while deleteLater
        // leaves the object alive until control is back in the event loop.
        projects_->hide();
        projects_->setParent(nullptr);
        projects_->deleteLater();
    }
    projects_ = new PathListEditor(
        settings_.projectRoots(), tr("Remove"),
        [](const std::string& path) {
            return tr("Remove %1", "Button; placeholder is a project folder's path")
                .arg(QString::fromStdString(abbreviatedPath(path)));
        },
        tr("Add folder…"), false, tr("Add", "Open panel confirm button: add the chosen folders"),
        std::nullopt,
        [this](const std::string& path) {
            // The list is read at the moment of the removal, not kept from when the editor was
            // built. std::erase takes out all entries equal to the path, and a path that is no
            // longer there leaves the list as it was.
            auto roots = settings_.projectRoots();
            std::erase(roots, path);
            settings_.setProjectRoots(roots);
        },
        [this](const std::vector<std::filesystem::path>& chosen) {
            // One store per added folder.
            for (const std::string& path : newChosenPaths(settings_.projectRoots(), chosen)) {
                // Read again in each round, because the round before has stored a longer list:
                // with a in place and b and c chosen, the stores are a b and then a b c. Starting
                // from one early copy would lose b.
                auto roots = settings_.projectRoots();
                roots.push_back(path);
                settings_.setProjectRoots(roots);
            }
        });
    projectSection_->addRow(projects_);
}

} // namespace Spacewren
