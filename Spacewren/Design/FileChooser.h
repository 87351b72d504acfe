#pragma once

#include <QDialog>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

class QAbstractButton;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QTreeView;

namespace Spacewren {

// A dialog over the file system that chooses folders, and files too where asked, several at once and both
// kinds together (the toolkit's own file dialog picks either files or folders). A double click or Return on a
// folder opens it; the confirm button takes what is selected, or the folder shown when nothing is.
class FileChooser : public QDialog {
    Q_OBJECT

  public:
    FileChooser(bool canChooseFiles, bool multipleSelection, const std::filesystem::path& directory,
                const QString& prompt, const std::optional<QString>& message, QWidget* parent = nullptr);

    // The folder whose items are shown.
    std::filesystem::path directory() const;
    void setDirectory(const std::filesystem::path& directory);
    // Selects the items at these paths inside the folder shown (added to the selection).
    void select(const std::vector<std::filesystem::path>& paths);
    // The selected items in the list's order; the folder shown when nothing is selected.
    std::vector<std::filesystem::path> chosenPaths() const;

    QTreeView* view() const { return view_; }
    QFileSystemModel* model() const { return model_; }
    QAbstractButton* confirmButton() const { return confirm_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QAbstractButton* upButton() const { return up_; }

    // Runs a chooser modally: the chosen paths, or absent when it was cancelled.
    static std::optional<std::vector<std::filesystem::path>>
    choose(bool canChooseFiles, bool multipleSelection, const std::filesystem::path& directory,
           const QString& prompt, const std::optional<QString>& message, QWidget* parent);

  signals:
    void directoryLoaded();

  private:
    // Shows the folder at `index`; a file is left to the confirm button.
    void openItem(const QModelIndex& index);
    void showFolder(const QString& path);

    QFileSystemModel* model_ = nullptr;
    QTreeView* view_ = nullptr;
    QLineEdit* location_ = nullptr;
    QAbstractButton* up_ = nullptr;
    QAbstractButton* confirm_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
};

} // namespace Spacewren
