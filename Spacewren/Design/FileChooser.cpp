/*
 * Builds a modal picker around one flat list of a single folder. Every change of folder, whether
 * from the up button, the typed path, a double click, Return or a caller, ends in showFolder(),
 * which re-roots the model and the view, drops the selection and brings the path field and up
 * button into line. The model's root path is therefore the one record of where the chooser is, and
 * chosenPaths() falls back on it when nothing is selected. Paths are std::filesystem at the public
 * edge and QString inside.
 */
#include "Spacewren/Design/FileChooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Spacewren {

namespace fs = std::filesystem;

namespace {

// Paths cross between std::filesystem and Qt through this function and pathOf(), so names get the
// encoding QFile uses for files on disk in both directions.
QString displayName(const fs::path& path) {
    return QFile::decodeName(path.c_str());
}

fs::path pathOf(const QString& name) {
    return fs::path(QFile::encodeName(name).toStdString());
}

// The list, with Return opening the folder under the cursor instead of closing the dialog.
class ChooserView : public QTreeView {
  public:
    using QTreeView::QTreeView;
    // Called with the current index whatever kind of item it is; telling folders from files is
    // left to the receiver, here openItem().
    std::function<void(const QModelIndex&)> onOpen;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The event is consumed once onOpen has run, so Return does not travel on to the dialog
        // and press its default button. With a file under the cursor openItem() does nothing, so
        // Return leaves the dialog as it is.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid() &&
            onOpen) {
            onOpen(currentIndex());
            return;
        }
        QTreeView::keyPressEvent(event);
    }
};

} // namespace

FileChooser::FileChooser(bool canChooseFiles, bool multipleSelection, const fs::path& directory,
                         const QString& prompt, const std::optional<QString>& message, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(message.value_or(prompt));
    resize(640, 440);

    model_ = new QFileSystemModel(this);
    // AllDirs lists the folders and NoDotAndDotDot removes the two navigation entries. Hidden
    // items stay out because QDir::Hidden is not among the filters.
    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot;
    if (canChooseFiles) {
        filters |= QDir::Files;
    }
    model_->setFilter(filters);
    model_->setReadOnly(true);
    // The model reads folders in the background, so rows can still be missing when showFolder()
    // returns. Passing the signal on lets callers wait for them.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this] { emit directoryLoaded(); });

    auto* layout = new QVBoxLayout(this);
    if (message) {
        auto* label = new QLabel(*message);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* top = new QHBoxLayout;
    auto* up = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    up->setToolTip(tr("Enclosing Folder"));
    up->setAccessibleName(tr("Enclosing Folder"));
    connect(up, &QAbstractButton::clicked, this, [this] {
        QDir dir(model_->rootPath());
        // cdUp() fails when there is no parent to go to, and the list then stays where it is.
        if (dir.cdUp()) {
            showFolder(dir.absolutePath());
        }
    });
    up_ = up;
    top->addWidget(up);
    location_ = new QLineEdit;
    location_->setAccessibleName(tr("Folder"));
    // Typing a folder's path and Return shows it.
    connect(location_, &QLineEdit::returnPressed, this, [this] {
        // A relative path typed here is resolved against the process's current directory, not the
        // folder shown; absoluteFilePath() then makes it absolute.
        const QFileInfo info(location_->text());
        if (info.isDir()) {
            showFolder(info.absoluteFilePath());
        }
    });
    top->addWidget(location_, 1);
    layout->addLayout(top);

    auto* view = new ChooserView;
    view->onOpen = [this](const QModelIndex& index) { openItem(index); };
    view->setModel(model_);
    // No expansion arrows: a folder is entered by making it the new root, which keeps the visible
    // rows at one level.
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setSortingEnabled(true);
    view->sortByColumn(0, Qt::AscendingOrder);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(multipleSelection ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->header()->setStretchLastSection(false);
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { openItem(index); });
    view_ = view;
    layout->addWidget(view, 1);

    auto* buttons = new QDialogButtonBox;
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    confirm_ = buttons->addButton(prompt, QDialogButtonBox::AcceptRole);
    // addButton() with a text returns a QPushButton, so the cast back from the QAbstractButton
    // member holds. As the default button it answers Return pressed where no widget consumes the
    // key.
    static_cast<QPushButton*>(confirm_)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Comes last because showFolder() uses the model, the view, the path field and the up button,
    // which must exist by now.
    showFolder(displayName(directory));
}

fs::path FileChooser::directory() const {
    return pathOf(model_->rootPath());
}

void FileChooser::setDirectory(const fs::path& directory) {
    showFolder(displayName(directory));
}

// setRootPath() runs first, since it supplies the view's root index and the rootPath() that the
// field and button are set from. Clearing the selection keeps items of the folder just left out of
// chosenPaths().
void FileChooser::showFolder(const QString& path) {
    const QModelIndex root = model_->setRootPath(path);
    view_->setRootIndex(root);
    view_->clearSelection();
    location_->setText(QDir::toNativeSeparators(model_->rootPath()));
    up_->setEnabled(!QDir(model_->rootPath()).isRoot());
}

void FileChooser::openItem(const QModelIndex& index) {
    if (index.isValid() && model_->isDir(index)) {
        showFolder(model_->filePath(index));
    }
}

void FileChooser::select(const std::vector<fs::path>& paths) {
    for (const fs::path& path : paths) {
        const QModelIndex index = model_->index(displayName(path));
        if (index.isValid()) {
            // Rows extends the selection over all columns, which matters because selectedRows()
            // reports a row only when it is selected in full. A path the model cannot find is
            // passed over without notice.
            view_->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
}

std::vector<fs::path> FileChooser::chosenPaths() const {
    // One index per selected row, from the name column. Clicking row 5 and then row 2 still
    // returns row 2 first after the sort below.
    QModelIndexList rows = view_->selectionModel()->selectedRows(0);
    // The order the list shows them in (the model sorts its rows), not the order they were clicked.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<fs::path> chosen;
    for (const QModelIndex& index : rows) {
        chosen.push_back(pathOf(model_->filePath(index)));
    }
    // The result holds at least one path, so confirming without a selection means the folder
    // shown.
    if (chosen.empty()) {
        chosen.push_back(directory());
    }
    return chosen;
}

std::optional<std::vector<fs::path>> FileChooser::choose(bool canChooseFiles, bool multipleSelection,
                                                         const fs::path& directory, const QString& prompt,
                                                         const std::optional<QString>& message,
                                                         QWidget* parent) {
    // The dialog lives on the stack for the length of exec(), so its choice must be read before
    // this function returns.
    FileChooser chooser(canChooseFiles, multipleSelection, directory, prompt, message, parent);
    if (chooser.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return chooser.chosenPaths();
}

} // namespace Spacewren
