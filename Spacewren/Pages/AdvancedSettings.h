#pragma once

#include <QWidget>

#include <map>
#include <optional>
#include <set>
#include <string>

class QAbstractButton;
class QLabel;
class QMessageBox;
class QVBoxLayout;

namespace Wrenbase {
struct Protection;
}

namespace Spacewren {

class AppSettings;
class FormSection;
class PathListEditor;
class SwitchToggle;
class ProtectionRow;

// The advanced part of the settings: the built-in protections, which the user may switch off one by one
// (after a confirmation) and restore all at once, and the user's own keep list. The protections are listed
// only while the part is expanded; that state is kept under its own setting.
class AdvancedSettings : public QWidget {
    Q_OBJECT

  public:
    explicit AdvancedSettings(AppSettings& settings, QWidget* parent = nullptr);

    // The count text of switched-off protections (empty for none), and the number it counts: switchable
    // rows of the table whose id is stored as off.
    static int disabledCount(const std::set<std::string>& disabled);
    static QString disabledCountText(int count);
    // The confirmation's title and message for switching `protection` off.
    static QString confirmationTitle(const Wrenbase::Protection& protection);
    static QString confirmationMessage(const Wrenbase::Protection& protection);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

    QAbstractButton* expandButton() const { return expandButton_; }
    QLabel* countLabel() const { return count_; }
    // Present only while expanded and something is stored as off.
    QAbstractButton* restoreButton() const;
    PathListEditor* keepEditor() const { return editor_; }
    FormSection* keepSection() const { return keepSection_; }
    // The switch of a listed, switchable row; null for a locked row or while collapsed.
    SwitchToggle* switchFor(const std::string& id) const;
    // The row of a listed protection; null while collapsed.
    QWidget* rowFor(const std::string& id) const;
    // The open confirmation and the row it asks about.
    QMessageBox* confirmation() const { return confirmation_; }
    const std::optional<std::string>& pendingDisable() const { return pendingDisable_; }

  private:
    void refresh();
    void rebuildGroups();
    void rebuildEditor();
    void askToDisable(const Wrenbase::Protection& protection);

    AppSettings& settings_;
    bool expanded_ = false;
    std::optional<std::string> pendingDisable_;
    QAbstractButton* expandButton_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* restoreRow_ = nullptr;
    QAbstractButton* restore_ = nullptr;
    QWidget* groups_ = nullptr;
    QVBoxLayout* groupsLayout_ = nullptr;
    std::map<std::string, ProtectionRow*> rows_;
    FormSection* keepSection_ = nullptr;
    PathListEditor* editor_ = nullptr;
    QMessageBox* confirmation_ = nullptr;
};

} // namespace Spacewren
