// The path list editor with paths inside and outside the home folder and a long one, empty, and the question
// before emptying the Trash.
#include "Spacewren/Design/EmptyTrashPrompt.h"
#include "Spacewren/Design/PathListEditor.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Gallery/Still.h"

#include "Wrenbase/Scan/RealHome.h"

#include <QMessageBox>
#include <QVBoxLayout>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace pathListEditorGallery {

std::unique_ptr<QWidget> editor(std::vector<std::string> paths) {
    auto* holder = new QWidget;
    holder->setFixedWidth(460);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PathListEditor(
        std::move(paths), QStringLiteral("Stop protecting this folder"),
        [](const std::string& path) { return QStringLiteral("Remove %1").arg(QString::fromStdString(path)); },
        QStringLiteral("Add Folder…"), false, QStringLiteral("Protect"), std::nullopt,
        [](const std::string&) {}, [](const std::vector<std::filesystem::path>&) {}));
    return still(holder);
}

std::unique_ptr<QWidget> filled() {
    const std::string home = Wrenbase::RealHome::url().string();
    return editor(
        {home + "/Documents/Taxes", "/srv/projects",
         home + "/Developer/clients/very-long-client-name/archived-projects/2019/website-redesign/assets",
         home});
}

std::unique_ptr<QWidget> trashPrompt() {
    auto box = emptyTrashDialog(QStringLiteral("Empty the Trash?"), [] {});
    box->setFixedSize(box->sizeHint());
    return box;
}

const Registration paths{"path-list-editor", [] { return filled(); }};
const Registration empty{"path-list-editor-empty", [] { return editor({}); }};
const Registration prompt{"empty-trash-prompt", [] { return trashPrompt(); }};

} // namespace pathListEditorGallery

} // namespace Spacewren::Gallery
