#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

namespace Spacewren {

// What the add button's open panel is asked for.
struct OpenPanelRequest {
    bool canChooseFiles = false; // folders always; files too when set
    bool multipleSelection = true;
    std::filesystem::path directory; // where it starts
    QString prompt;                  // the confirm button's title
    std::optional<QString> message;  // shown at the top, when present
};

// Runs an open panel modally; the chosen items in the panel's order, or absent when it was cancelled.
using OpenPanel = std::function<std::optional<std::vector<std::filesystem::path>>(const OpenPanelRequest&,
                                                                                  QWidget* parent)>;

// The open panel: a chooser that selects several folders, and files too where asked, at once.
std::optional<std::vector<std::filesystem::path>> runOpenPanel(const OpenPanelRequest& request,
                                                               QWidget* parent);

// An editable list of paths: one row per path with its icon, the path ("~" for the home folder) and a remove
// button, then an add button that opens a panel for choosing several folders at once. It keeps no list of its
// own: the caller changes its list in `onRemove` and `onAdd` and builds the editor anew.
class PathListEditor : public QWidget {
    Q_OBJECT

  public:
    PathListEditor(std::vector<std::string> paths, QString removeHelp,
                   std::function<QString(const std::string&)> removeLabel, QString addTitle,
                   bool canChooseFiles, QString prompt, std::optional<QString> message,
                   std::function<void(const std::string&)> onRemove,
                   std::function<void(const std::vector<std::filesystem::path>&)> onAdd,
                   QWidget* parent = nullptr);

    // Replaces the open panel (tests answer it without a window).
    void setOpenPanel(OpenPanel panel);
    // The add button's action: runs the panel and hands what was chosen to `onAdd`.
    void chooseFolders();

    const std::vector<std::string>& paths() const { return paths_; }
    std::vector<QAbstractButton*> removeButtons() const { return removeButtons_; }
    QAbstractButton* addButton() const { return addButton_; }
    // The path text shown in each row.
    QStringList shownPaths() const;

  private:
    std::vector<std::string> paths_;
    bool canChooseFiles_;
    QString prompt_;
    std::optional<QString> message_;
    std::function<void(const std::vector<std::filesystem::path>&)> onAdd_;
    OpenPanel panel_;
    std::vector<QAbstractButton*> removeButtons_;
    std::vector<QWidget*> pathLabels_;
    QAbstractButton* addButton_ = nullptr;
};

} // namespace Spacewren
