/*
 * Shows a fixed list of paths, each with an icon, a shortened text and a remove button, above a
 * button that adds more. The editor does not change its own list: removing and adding only call
 * back with the paths concerned, and the rows stay as the constructor built them. Choosing paths
 * goes through a replaceable panel function, which is `runOpenPanel` at first.
 */
#include "Spacewren/Design/PathListEditor.h"

#include "Spacewren/Design/AbbreviatedPath.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FileChooser.h"
#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"

#include "Wrenbase/Scan/RealHome.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Spacewren {

std::optional<std::vector<std::filesystem::path>> runOpenPanel(const OpenPanelRequest& request,
                                                               QWidget* parent) {
    return FileChooser::choose(request.canChooseFiles, request.multipleSelection, request.directory,
                               request.prompt, request.message, parent);
}

PathListEditor::PathListEditor(std::vector<std::string> paths, QString removeHelp,
                               std::function<QString(const std::string&)> removeLabel, QString addTitle,
                               bool canChooseFiles, QString prompt, std::optional<QString> message,
                               std::function<void(const std::string&)> onRemove,
                               std::function<void(const std::vector<std::filesystem::path>&)> onAdd,
                               QWidget* parent)
    : QWidget(parent), paths_(std::move(paths)), canChooseFiles_(canChooseFiles), prompt_(std::move(prompt)),
      message_(std::move(message)), onAdd_(std::move(onAdd)), panel_(runOpenPanel) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Reads the member, because the parameter `paths` was moved from in the initializer list.
    for (const std::string& path : paths_) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new FileIcon(QFile::decodeName(path.c_str()), 18), 0, Qt::AlignVCenter);
        // Only the label gets the abbreviated path; the icon and the callbacks use the full one.
        // Eliding in the middle keeps both the start and the file name in view.
        auto* label = new ElidedLabel(QFile::decodeName(abbreviatedPath(path).c_str()), systemFont(13),
                                      Theme::text(), Qt::ElideMiddle);
        pathLabels_.push_back(label);
        row->addWidget(label, 1, Qt::AlignVCenter);
        auto* remove = new QuietButton(QString());
        remove->setSymbol("minus.circle");
        remove->setToolTip(removeHelp);
        // An empty `removeLabel` is allowed and leaves the button without an accessible name of
        // its own; calling it unchecked would throw.
        if (removeLabel) {
            remove->setAccessibleName(removeLabel(path));
        }
        // Captures copies, since `onRemove` is a constructor parameter and `path` a loop
        // reference, and both are gone by the time of a click.
        connect(remove, &QAbstractButton::clicked, this, [onRemove, path] {
            if (onRemove) {
                onRemove(path);
            }
        });
        removeButtons_.push_back(remove);
        row->addWidget(remove, 0, Qt::AlignVCenter);
        layout->addLayout(row);
    }
    auto* add = new QuietButton(addTitle);
    add->setSymbol("plus");
    add->setFont(systemFont(13));
    connect(add, &QAbstractButton::clicked, this, &PathListEditor::chooseFolders);
    addButton_ = add;
    layout->addWidget(add, 0, Qt::AlignLeft);
}

// Takes effect from the next click on the add button. The function must not be empty, because
// `chooseFolders` calls it without a check.
void PathListEditor::setOpenPanel(OpenPanel panel) {
    panel_ = std::move(panel);
}

void PathListEditor::chooseFolders() {
    OpenPanelRequest request;
    request.canChooseFiles = canChooseFiles_;
    request.multipleSelection = true;
    request.directory = Wrenbase::RealHome::url();
    request.prompt = prompt_;
    request.message = message_;
    // Passes the top-level window as the parent, not this editor. The result is used as soon as
    // the call returns, so a panel has to finish its choice before returning.
    std::optional<std::vector<std::filesystem::path>> chosen = panel_(request, window());
    // No value means nothing was chosen, and `onAdd_` is then not called.
    if (chosen && onAdd_) {
        onAdd_(*chosen);
    }
}

QStringList PathListEditor::shownPaths() const {
    QStringList texts;
    for (QWidget* label : pathLabels_) {
        // The cast holds because the constructor is what fills `pathLabels_`, and it adds nothing
        // but `ElidedLabel` objects, in the order of the paths.
        texts << static_cast<ElidedLabel*>(label)->text();
    }
    return texts;
}

} // namespace Spacewren
