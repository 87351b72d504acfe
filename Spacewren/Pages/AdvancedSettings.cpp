/*
 * Lets the user inspect the built-in protections, switch off those that are not locked, and edit a
 * keep list. The stored settings hold the truth: switches, buttons and the editor write to
 * AppSettings, whose change signals run refresh() or rebuildEditor() to bring the widgets in line.
 * Switching a protection on is stored at once, while switching it off passes through a
 * confirmation first. The rows exist for the expanded list only; rows_ points to them without
 * owning them, so it has to be emptied before they are deleted.
 */
#include "Spacewren/Pages/AdvancedSettings.h"

#include "Spacewren/Design/Reveal.h"
#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/PathListEditor.h"
#include "Spacewren/Design/SwitchToggle.h"
#include "Spacewren/Design/SymbolLabel.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Pages/ChosenPaths.h"
#include "Spacewren/Pages/FormSection.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/SettingsTable.h"

#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Scan/RealHome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Spacewren {

using Wrenbase::Protection;

namespace {

// The strings are taken as UTF-8, which is how fromStdString() decodes them.
QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The button comes back without a parent; the layout it is added to gives it an owner.
QAbstractButton* formButton(const QString& title) {
    auto* button = new PillButton(title);
    button->setFont(systemFont(13, QFont::Medium));
    return button;
}

} // namespace

// One built-in protection: its state icon, title, explanation, its folders on request, and a switch (or
// "Always" for a rule that cannot be switched off).
class ProtectionRow : public QWidget {
  public:
    ProtectionRow(const Protection& protection, bool isOn, std::function<void(bool)> onChange)
        : protection_(protection) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(12);
        // The icon has a layout of its own, so that setOn() can swap it without touching the rest
        // of the row.
        iconSlot_ = new QVBoxLayout;
        iconSlot_->setContentsMargins(0, 2, 0, 0);
        layout->addLayout(iconSlot_);

        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        column->addWidget(
            styledLabel(text(protection.title), systemFont(13.5, QFont::Medium), Theme::text()));
        QLabel* detail = styledLabel(text(protection.detail), systemFont(12), Theme::textTertiary());
        detail->setWordWrap(true);
        column->addWidget(detail);
        // The text stays empty here because setShowsPaths() at the end of the constructor fills it
        // in.
        auto* toggle = new QuietButton(QString());
        toggle->setFont(systemFont(11.5));
        pathsButton_ = toggle;
        column->addWidget(toggle, 0, Qt::AlignLeft);
        QStringList lines;
        for (const auto& path : protection.paths) {
            lines << text(path);
        }
        paths_ =
            styledLabel(lines.join(QLatin1Char('\n')), monospacedSystemFont(11.5), Theme::textTertiary());
        paths_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        paths_->setWordWrap(true);
        column->addWidget(paths_);
        layout->addLayout(column, 1);
        layout->addSpacing(12);

        // A locked row gets a word in place of a switch, so switch_ stays null and onChange is
        // never connected.
        if (protection.locked) {
            layout->addWidget(
                styledLabel(AdvancedSettings::tr("Always"), systemFont(12), Theme::textTertiary()), 0,
                Qt::AlignTop);
        } else {
            switch_ = new SwitchToggle(isOn, text(protection.title), SwitchToggle::Size::Small);
            QObject::connect(switch_, &SwitchToggle::flipped, this, std::move(onChange));
            layout->addWidget(switch_, 0, Qt::AlignTop);
        }
        QObject::connect(toggle, &QAbstractButton::clicked, this, [this] { setShowsPaths(!showsPaths_); });
        // These two calls come last because they use the button, the path label, the icon slot and
        // the switch made above.
        setShowsPaths(false);
        setOn(isOn);
    }

    // A locked protection counts as on whatever the caller passes, so a stored "off" for its id
    // changes nothing in the row.
    void setOn(bool on) {
        on = on || protection_.locked;
        // Taking an item out of a layout deletes neither the item nor its widget, so both are
        // deleted here. The stretch from the previous call is taken out as well; its widget is
        // null, and deleting null does nothing.
        while (QLayoutItem* item = iconSlot_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (protection_.locked) {
            iconSlot_->addWidget(symbolLabel("lock.fill", 13, Theme::textTertiary(), 18));
        } else if (on) {
            iconSlot_->addWidget(symbolLabel("checkmark.shield.fill", 13, Theme::success(), 18));
        } else {
            iconSlot_->addWidget(symbolLabel("shield.slash", 13, Theme::danger(), 18));
        }
        // The stretch holds the icon at the top when the texts beside it run over several lines.
        iconSlot_->addStretch(1);
        if (switch_ != nullptr) {
            switch_->setOn(on);
        }
    }

    void setShowsPaths(bool shows) {
        showsPaths_ = shows;
        // This class has no Q_OBJECT, so a plain tr() would look the texts up under QWidget;
        // naming AdvancedSettings keeps them in the page's own translation context.
        pathsButton_->setText(shows ? AdvancedSettings::tr("Hide folders")
                                    : AdvancedSettings::tr("Show folders"));
        // A critically damped spring opens and closes the folder list.
        reveal(paths_, shows,
               Timing::spring(0.2, 1, std::max(paths_->height(), paths_->sizeHint().height())));
    }

    SwitchToggle* toggleSwitch() const { return switch_; }

  private:
    // A copy, so the row does not depend on how long the constructor's argument lives.
    Protection protection_;
    QVBoxLayout* iconSlot_;
    QAbstractButton* pathsButton_;
    QLabel* paths_;
    SwitchToggle* switch_ = nullptr;
    bool showsPaths_ = false;
};

AdvancedSettings::AdvancedSettings(AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    // If nothing has been stored yet, the setting's fallback decides; it is compared with 0, and
    // any other value means expanded.
    expanded_ = settings_.defaults()
                    .boolean(Settings::advancedSettingsExpanded.key)
                    .value_or(Settings::advancedSettingsExpanded.fallback != 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);

    auto* advanced = new FormSection(tr("Advanced"));
    auto* controls = new QWidget;
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->setSpacing(10);
    count_ = styledLabel(QString(), systemFont(12.5), Theme::danger());
    controlsLayout->addWidget(count_);
    expandButton_ = formButton(QString());
    connect(expandButton_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
    controlsLayout->addWidget(expandButton_);
    advanced->addLabelledRow(tr("Protected folders"), controls,
                             tr("Spacewren never removes anything inside these, even when it sits next to "
                                "caches. Autopilot follows the same list. Items with a lock always stay "
                                "protected."));
    restore_ = formButton(tr("Restore defaults"));
    // An empty set switches everything back on in one write, without a confirmation. The row that
    // holds this button then goes away through refresh().
    connect(restore_, &QAbstractButton::clicked, this, [this] { settings_.setDisabledProtections({}); });
    restoreRow_ = new QWidget;
    auto* restoreLayout = new QHBoxLayout(restoreRow_);
    restoreLayout->setContentsMargins(0, 0, 0, 0);
    restoreLayout->addWidget(restore_);
    restoreLayout->addStretch(1);
    advanced->addRow(restoreRow_);
    layout->addWidget(advanced);

    // One container holds all the groups, so that setExpanded() can open and close them as a
    // single piece.
    groups_ = new QWidget;
    groupsLayout_ = new QVBoxLayout(groups_);
    groupsLayout_->setContentsMargins(0, 0, 0, 0);
    groupsLayout_->setSpacing(22);
    layout->addWidget(groups_);

    keepSection_ = new FormSection(tr("Your own protected folders"));
    keepSection_->setFooter(
        tr("Add anything Spacewren must never remove: a browser profile tool, a game "
           "library, a project. You can also right-click any item and choose Always keep."));
    layout->addWidget(keepSection_);

    connect(&settings_, &AppSettings::disabledProtectionsChanged, this, &AdvancedSettings::refresh);
    connect(&settings_, &AppSettings::keepPathsChanged, this, &AdvancedSettings::rebuildEditor);
    // The order matters: refresh() walks the rows that rebuildGroups() makes, and it reaches the
    // section through restoreRow_, which must already have been added to it.
    rebuildGroups();
    rebuildEditor();
    refresh();
}

// The loop runs over the table and not over the stored set, so a stored id is left out if it is
// unknown, locked or guards no place on this system. With one switchable, one locked and one
// unknown id stored, the result is 1, provided the switchable one guards a place here.
int AdvancedSettings::disabledCount(const std::set<std::string>& disabled) {
    int count = 0;
    for (const Protection& protection : Wrenbase::Protections::all()) {
        if (!protection.locked && disabled.contains(protection.id) &&
            Wrenbase::Protections::guardsAPlaceHere(protection)) {
            ++count;
        }
    }
    return count;
}

QString AdvancedSettings::disabledCountText(int count) {
    if (count < 1) {
        // The empty text is also the sign by which refresh() hides the label.
        return {};
    }
    return tr("%n protections off", "Plural variants by count of disabled protections", count);
}

QString AdvancedSettings::confirmationTitle(const Protection& protection) {
    return tr("Stop protecting %1?", "Dialog title; placeholder is a protection name")
        .arg(text(protection.title));
}

// At most the first two folders are named: of five paths, the message lists two, joined in the way
// of the user's locale. Both placeholders are filled in a single arg() call, so a "%2" inside a
// path is not taken for a placeholder.
QString AdvancedSettings::confirmationMessage(const Protection& protection) {
    QStringList paths;
    for (std::size_t index = 0; index < protection.paths.size() && index < 2; ++index) {
        paths << text(protection.paths[index]);
    }
    return tr("Spacewren may then suggest removing files inside %1. %2",
              "First placeholder is a list of folder paths, second explains the protection")
        .arg(QLocale().createSeparatedList(paths), text(protection.detail));
}

// The new state is set before anything else runs, because rebuildGroups() and refresh() both read
// expanded_.
void AdvancedSettings::setExpanded(bool expanded) {
    if (expanded_ == expanded) {
        return;
    }
    expanded_ = expanded;
    auto defaults = settings_.defaults();
    defaults.set(Settings::advancedSettingsExpanded.key, expanded_);
    // The groups open and close with a critically damped spring; closing keeps the rows until they are gone.
    const bool wasShown = groups_->isVisible();
    // Visibility and height are read before the branches below, which change them.
    const int closingHeight = groups_->height();
    if (expanded_) {
        rebuildGroups();
        // rebuildGroups() has just made the container visible. Its earlier state is put back so
        // that the opening starts from there: hidden after a finished close, still shown if the
        // close was under way.
        groups_->setVisible(wasShown);
        reveal(groups_, true, Timing::spring(0.28, 1, std::max(groups_->sizeHint().height(), 1)));
    } else {
        // Only the lookup table is emptied. The widgets stay for the closing movement and are
        // deleted by the next rebuildGroups(), while switchFor() and rowFor() return null from now
        // on.
        rows_.clear();
        reveal(groups_, false, Timing::spring(0.28, 1, closingHeight));
    }
    refresh();
}

QAbstractButton* AdvancedSettings::restoreButton() const {
    // isVisibleTo() ignores whether the page itself is on screen, so the answer is right even
    // before the window is shown.
    return restoreRow_->isVisibleTo(this) ? restore_ : nullptr;
}

SwitchToggle* AdvancedSettings::switchFor(const std::string& id) const {
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second->toggleSwitch();
}

QWidget* AdvancedSettings::rowFor(const std::string& id) const {
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

// Everything is worked out from the stored set and expanded_, so calling this again without a
// change gives the same result. It makes no rows; while collapsed, rows_ is empty and the loop
// does nothing.
void AdvancedSettings::refresh() {
    const auto& disabled = settings_.disabledProtections();
    const QString countText = disabledCountText(disabledCount(disabled));
    count_->setText(countText);
    count_->setVisible(!countText.isEmpty());
    expandButton_->setText(expanded_ ? tr("Hide", "Collapses the protected folders list")
                                     : tr("Show", "Expands the protected folders list"));
    expandButton_->setAccessibleName(expanded_ ? tr("Hide advanced settings") : tr("Show advanced settings"));
    // This asks for any stored id, not for the count above, so the button can show with no count
    // text when the stored ids are all ones that disabledCount() passes over.
    restoreRow_->setVisible(expanded_ && !disabled.empty());
    for (auto& [id, row] : rows_) {
        row->setOn(!disabled.contains(id));
    }
    // The row sits two parents below its section. If that nesting changes, the cast yields null
    // and the repaint is skipped.
    if (auto* section = qobject_cast<FormSection*>(restoreRow_->parentWidget()->parentWidget())) {
        section->group()->update();
    }
}

// Builds the list afresh from the protection table. The old widgets are deleted at once, which
// works because the constructor and setExpanded() are the only callers, so no signal of a row is
// running at that moment.
void AdvancedSettings::rebuildGroups() {
    rows_.clear();
    while (QLayoutItem* item = groupsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    groups_->setVisible(expanded_);
    if (!expanded_) {
        return;
    }
    const auto& disabled = settings_.disabledProtections();
    // Groups follow the order of allProtectionGroups, and rows within a group follow the table.
    for (Protection::Group group : Wrenbase::allProtectionGroups) {
        FormSection* section = nullptr;
        for (const Protection& protection : Wrenbase::Protections::all()) {
            // A row for the other system's folders alone guards nothing here.
            if (protection.group != group || !Wrenbase::Protections::guardsAPlaceHere(protection)) {
                continue;
            }
            // The section is made with its first fitting row, so a group whose protections all
            // guard nothing here leaves no empty heading.
            if (section == nullptr) {
                section = new FormSection(text(Wrenbase::title(group)));
                groupsLayout_->addWidget(section);
            }
            auto* row =
                new ProtectionRow(protection, !disabled.contains(protection.id), [this, protection](bool on) {
                    // Turning on is written straight away. Turning off leaves the settings as they
                    // are until askToDisable() gets its answer. The lambda holds its own copy of
                    // the protection, as it outlives the loop.
                    if (on) {
                        auto set = settings_.disabledProtections();
                        set.erase(protection.id);
                        settings_.setDisabledProtections(set);
                    } else {
                        askToDisable(protection);
                    }
                });
            rows_[protection.id] = row;
            section->addRow(row);
        }
    }
}

void AdvancedSettings::askToDisable(const Protection& protection) {
    // One question at a time: a request that comes while a dialog is open is dropped.
    if (confirmation_ != nullptr) {
        return;
    }
    pendingDisable_ = protection.id;
    auto* box = new QMessageBox(QMessageBox::Warning, confirmationTitle(protection),
                                confirmationMessage(protection), QMessageBox::NoButton, this);
    // The question moves into the main text because macOS does not show the window title of a
    // message box; the explanation goes below it as informative text.
    box->setText(confirmationTitle(protection));
    box->setInformativeText(confirmationMessage(protection));
    QPushButton* turnOff = box->addButton(tr("Turn off protection"), QMessageBox::DestructiveRole);
    // As the sole button with the reject role, this is the one Qt picks for the Escape key.
    box->addButton(tr("Keep protected"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    confirmation_ = box;
    // The answer arrives after this method has returned, when the reference may no longer be
    // valid, so the lambda keeps a copy of the id.
    const std::string id = protection.id;
    connect(box, &QMessageBox::buttonClicked, this, [this, turnOff, id](QAbstractButton* button) {
        if (button == turnOff) {
            // The set is read when the button is clicked, not when the dialog opens, so changes
            // stored in between are kept.
            auto set = settings_.disabledProtections();
            set.insert(id);
            settings_.setDisabledProtections(set);
        }
    });
    // Closing the dialog in any way ends the question.
    connect(box, &QDialog::finished, this, [this] {
        pendingDisable_.reset();
        confirmation_ = nullptr;
    });
    // open() returns at once; the outcome comes through the two connections above, which is why
    // they are made first.
    box->open();
}

void AdvancedSettings::rebuildEditor() {
    // The old editor may be running the action that changed the list.
    if (editor_ != nullptr) {
        // Hiding and unparenting take the old editor out of the section now, while deleteLater()
        // waits for the event loop.
        editor_->hide();
        editor_->setParent(nullptr);
        editor_->deleteLater();
    }
    // The callbacks write to the settings only. The visible list changes when keepPathsChanged
    // brings a new editor with the new paths.
    editor_ = new PathListEditor(
        settings_.keepPaths(), tr("Stop protecting"),
        [](const std::string& path) { return tr("Stop protecting ") + text(abbreviatedPath(path)); },
        tr("Add folder or file…"), true, tr("Protect", "Open panel confirm button: protect the chosen items"),
        tr("Choose folders or files Spacewren must never remove."),
        [this](const std::string& path) { settings_.removeKeepPath(path); },
        [this](const std::vector<std::filesystem::path>& chosen) {
            // The new paths are worked out once, against the list as it was before the first
            // append; the loop does not ask again as the list grows.
            for (const std::string& path : newChosenPaths(settings_.keepPaths(), chosen)) {
                settings_.appendKeepPath(path);
            }
        });
    keepSection_->addRow(editor_);
}

} // namespace Spacewren
