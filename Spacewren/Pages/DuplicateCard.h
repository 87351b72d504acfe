#pragma once

#include "Wrenbase/Rules/DuplicateGroup.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QMenu;

namespace Spacewren {

class CheckBox;
class ElidedLabel;

// One set of identical files: a header with the file, the number of copies and what keeping one frees, then
// a row per copy with its check box, folder, whether it stays or shares space, and its creation date. A
// click on a row (or its box) asks the page to choose or unchoose the copy; the page's search decides.
class DuplicateCard : public QWidget {
    Q_OBJECT

  public:
    using FileAction = std::function<void(const Wrenbase::DuplicateFile&)>;

    DuplicateCard(Wrenbase::DuplicateGroup group, const std::set<std::string>& selection, FileAction onToggle,
                  FileAction onKeep, QWidget* parent = nullptr);

    const Wrenbase::DuplicateGroup& group() const { return group_; }
    // Shows which copies are chosen now.
    void setSelection(const std::set<std::string>& selection);
    bool isChosen(int index) const;
    // The row's label as shown; empty when none.
    QString labelText(int index) const;

    // "3 copies · 12 MB each".
    static QString copiesText(const Wrenbase::DuplicateGroup& group);
    // "Stays", "Shares space" or nothing, for a copy chosen or not.
    static std::optional<QString> rowLabel(const Wrenbase::DuplicateGroup& group,
                                           const Wrenbase::DuplicateFile& file, bool chosen);
    // The copy's file name when it differs from the first copy's (canonically equal names count as equal).
    static std::optional<QString> differingName(const Wrenbase::DuplicateGroup& group,
                                                const Wrenbase::DuplicateFile& file);
    // The folder of a copy, with the home folder as "~".
    static QString folderText(const Wrenbase::DuplicateFile& file);

    // The row of copy `index`.
    QWidget* row(int index) const { return rows_.at(std::size_t(index)); }
    CheckBox* checkBox(int index) const { return checkBoxes_.at(std::size_t(index)); }
    std::unique_ptr<QMenu> makeContextMenu(int index) const;

  private:
    Wrenbase::DuplicateGroup group_;
    FileAction onToggle_;
    FileAction onKeep_;
    std::vector<QWidget*> rows_;
    std::vector<CheckBox*> checkBoxes_;
    std::vector<ElidedLabel*> folders_;
    std::vector<QLabel*> labels_;
};

} // namespace Spacewren
