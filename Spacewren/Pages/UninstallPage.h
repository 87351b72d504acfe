#pragma once

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Model/AppModel.h"

#include "Wrenbase/Scan/CleanupCandidate.h"
#include "WrenbaseDirect/InstalledApp.h"

#include <QFuture>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;

class QStackedLayout;
class QVBoxLayout;

namespace Spacewren {

class BarNote;
class PageBar;
class CandidateRow;
class PixelDots;
class RowFocusGroup;
class SectionScaffold;

// The user's applications, searchable; for the chosen one its bundle and the files it keeps in the Library,
// which the user may untick; moves the app with the ticked files to the Trash through the model's uninstall.
// It does not hold the model: the main window hands it the operations and values below.
class UninstallPage : public QWidget {
    Q_OBJECT

  public:
    using AppList = std::vector<WrenbaseDirect::InstalledApp>;
    using InstalledApp = WrenbaseDirect::InstalledApp;

    // A two-way binding to the cached app list (absent: not loaded yet).
    struct AppsBinding {
        std::function<OptionalInstalledApps()> get;
        std::function<void(const OptionalInstalledApps&)> set;
    };

    UninstallPage(std::function<QFuture<AppList>()> loadApps, AppsBinding apps,
                  std::function<QFuture<CandidateList>(const InstalledApp&)> loadCandidates,
                  std::function<std::set<std::string>()> loadRunningBundleIDs,
                  std::function<QFuture<bool>(const InstalledApp&, const CandidateList&)> onUninstall,
                  std::function<std::optional<QString>()> uninstallFailure, std::function<bool()> isWorking,
                  std::function<qint64()> burst, QWidget* parent = nullptr);

    // Texts and lists of the page, as pure functions of its state.
    static AppList ownApps(const OptionalInstalledApps& apps);
    static AppList shownApps(const AppList& own, const QString& query);
    static QString headline(std::size_t shownCount);
    static QString summary(std::int64_t totalBytes);
    // `selectedCount` counts the bundle; none chosen gives "Move to Trash". `removedForGood`: the app itself
    // is removed by its own tool (a user's Flatpak), only its files go to the Trash.
    static QString moveButtonTitle(bool chosen, std::size_t selectedCount, std::int64_t selectedBytes,
                                   bool removedForGood = false);
    static QString confirmTitle(const std::optional<QString>& chosenName, std::size_t selectedCount,
                                bool removedForGood = false);
    static QString confirmMessage(bool removedForGood, bool removesAutostartEntry = false);
    // The failure line after an uninstall that moved nothing: why, when the model knows it was not the files.
    static QString failureText(const std::optional<QString>& why);
    // Whether the items hold an autostart entry (a ".desktop" file in an "autostart" folder).
    static bool removesAutostartEntry(const CandidateList& items);
    // The program's own icon from its desktop entry (a file, or a name in the icon theme); a null icon when
    // it has none or it cannot be found.
    static QIcon programIcon(const InstalledApp& app);
    // The image of an icon file named by a desktop entry, decoded at about `size` pixels: read only when it
    // is a regular file of a bounded size, opened without blocking (a FIFO or device is refused at once).
    // Safe on any thread; a null image when it cannot be read.
    static QImage programIconFile(const QString& path, int size);
    // Whether every file the icon theme could load for `name` is a regular file: a FIFO or device planted
    // under that name in a theme or pixmap folder would hold whoever loads it. Reads only file types, so it
    // never blocks; safe on any thread.
    // The theme and pixmap folders the toolkit searches, the desktop's data folders added; sets them up on
    // first use, so only on the main thread.
    static std::pair<QStringList, QStringList> iconSearchFolders();
    static bool themeIconFilesArePlain(const QString& name, const QStringList& themeFolders,
                                       const QStringList& pixmapFolders);
    static QString barNoteText(const std::optional<InstalledApp>& chosen, bool chosenIsRunning,
                               const AppList& allApps);

    void choose(const InstalledApp& app);
    void toggle(const std::string& candidateID);
    // Shows the confirmation.
    void requestUninstall();
    void uninstall();
    void removeUninstalled(const InstalledApp& app);
    void setQuery(const QString& query);

    const std::optional<InstalledApp>& chosen() const { return chosen_; }
    const CandidateList& candidates() const { return candidates_; }
    const std::set<std::string>& excluded() const { return excluded_; }
    CandidateList selected() const;
    std::int64_t selectedBytes() const;
    bool chosenIsRunning() const;
    const std::optional<QString>& failure() const { return failure_; }

    SectionScaffold* scaffold() const { return scaffold_; }
    PageBar* bar() const { return bar_; }
    BarNote* barNote() const { return barNote_; }
    PixelDots* dots() const { return dots_; }
    QAbstractButton* moveButton() const { return moveButton_; }
    QLineEdit* searchField() const { return search_; }
    QLabel* failureLine() const { return failureLine_; }
    QMessageBox* confirmation() const { return confirmation_; }
    // The detail pane: the chosen app's files, or the empty state that stands in for them.
    QWidget* detail() const { return detail_; }
    // The app rows shown now, top to bottom, and the candidate rows.
    std::vector<QWidget*> visibleAppRows() const;
    std::vector<CandidateRow*> candidateRows() const { return candidateRows_; }
    // Whether the app list column shows its progress indicator.
    bool showsProgress() const;

  public slots:
    // The cached app list changed.
    void appsChanged();
    // The model's working flag or change counter changed.
    void refresh();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fetchApps();
    void reloadRunning();
    // Each true when it built new rows.
    bool rebuildAppRows();
    bool rebuildDetail();
    // Tab goes as the page reads: search, the apps (one stop), the chosen app's items, the button.
    void chainTabOrder();
    // What assistive technology reads of an app's row.
    AccessibleRow appRowText(const InstalledApp& app) const;
    void placeFailureLine();

    std::function<QFuture<AppList>()> loadApps_;
    AppsBinding apps_;
    std::function<QFuture<CandidateList>(const InstalledApp&)> loadCandidates_;
    std::function<std::set<std::string>()> loadRunningBundleIDs_;
    std::function<QFuture<bool>(const InstalledApp&, const CandidateList&)> onUninstall_;
    // Why an uninstall that moved nothing stopped, when it was not the files (the log could not be written).
    std::function<std::optional<QString>()> uninstallFailure_;
    std::function<bool()> isWorking_;
    std::function<qint64()> burst_;

    QString query_;
    std::optional<InstalledApp> chosen_;
    CandidateList candidates_;
    std::set<std::string> excluded_;
    std::optional<QString> failure_;
    std::set<std::string> runningBundleIDs_;
    bool appsLoaded_ = false;

    SectionScaffold* scaffold_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStackedLayout* listStack_ = nullptr;
    QWidget* appList_ = nullptr;
    QVBoxLayout* appListLayout_ = nullptr;
    QVBoxLayout* detailLayout_ = nullptr;
    QWidget* detail_ = nullptr;
    QWidget* detailHeader_ = nullptr;
    PageBar* bar_ = nullptr;
    BarNote* barNote_ = nullptr;
    PixelDots* dots_ = nullptr;
    QAbstractButton* moveButton_ = nullptr;
    QLabel* failureLine_ = nullptr;
    QPointer<QMessageBox> confirmation_;
    // One row per loaded own app, keyed by bundle path.
    std::map<std::string, QWidget*> appRows_;
    std::vector<std::string> appRowOrder_;
    RowFocusGroup* rowKeys_ = nullptr;
    bool refocusRows_ = false;
    std::optional<AppList> rowsBuiltFrom_;
    std::vector<CandidateRow*> candidateRows_;
    // What the detail pane was built from: the chosen app's path and the candidates.
    std::optional<std::pair<std::string, CandidateList>> detailKey_;
    bool detailBuilt_ = false;
    // Whether it was built for a list with none of the user's apps in it.
    bool detailNothingInstalled_ = false;
};

} // namespace Spacewren
