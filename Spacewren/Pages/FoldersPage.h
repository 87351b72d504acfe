#pragma once

#include "Spacewren/Pages/FolderRow.h"

#include "Wrenbase/Scan/FileKind.h"
#include "Wrenbase/Scan/FolderEntry.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLineEdit;
class QListView;

namespace Spacewren {

class AppModel;
class BarNote;
class ChipButton;
class FolderMap;
class FolderTreemap;
class Transition;
class PageBar;
class SectionScaffold;

// Walks down from the home folder and shows what fills each folder: a trail of the folders opened, a search
// field, filter chips by kind, the children as size-ordered rows or as a treemap, and a note bar. Listing and
// measuring belong to the folder map; a move to the Trash goes through the model after a confirmation.
class FoldersPage : public QWidget {
    Q_OBJECT

  public:
    enum class Filter { all, folders, video, image, archive, diskImage, app, document };
    static constexpr std::array<Filter, 8> allFilters = {Filter::all,   Filter::folders, Filter::video,
                                                         Filter::image, Filter::archive, Filter::diskImage,
                                                         Filter::app,   Filter::document};
    // At most this many rows; the rest is summed up in one note.
    static constexpr std::size_t rowLimit = 300;

    // What the page's body shows.
    enum class Body { looking, accessRequired, locked, rows, map, noMatch, empty };

    FoldersPage(AppModel& model, FolderMap& map, QWidget* parent = nullptr);
    ~FoldersPage() override;

    static QString title(Filter filter);
    static bool admits(Filter filter, Wrenbase::FileKind kind);
    // The children that pass the search text (spaces and tabs at its ends ignored) and the filter, in order.
    static std::vector<const Wrenbase::FolderEntry*>
    visibleItems(const std::vector<Wrenbase::FolderEntry>& children, const QString& search, Filter filter);
    // Home, then one crumb per folder below it down to `current`; `current` alone when it lies outside home.
    static std::vector<std::filesystem::path> breadcrumbs(const std::filesystem::path& home,
                                                          const std::filesystem::path& current);
    // The colour of an item: its category's, else the page's own.
    static std::uint32_t itemHex(const std::filesystem::path& url);

    const QString& search() const { return search_; }
    void setSearch(const QString& text);
    Filter filter() const { return filter_; }
    void setFilter(Filter filter);
    bool showsMap() const { return showsMap_; }
    void setShowsMap(bool showsMap);
    const std::optional<Wrenbase::FolderEntry>& pendingTrash() const { return pendingTrash_; }
    // Asks to move `entry` to the Trash: the confirmation comes up.
    void askToTrash(const Wrenbase::FolderEntry& entry);
    // The confirmation's button: moves the pending item to the Trash through the model.
    void trashPending();
    // The confirmation dismissed any other way: nothing is removed.
    void dismissPending();
    // Goes back to the crumb before the last.
    void goBack();
    // Builds what the page shows from the map now (it also follows the map by itself).
    void refresh();

    Body body() const { return body_; }
    const std::vector<FolderRow>& rows() const { return rows_; }
    // The note under the rows: the items not shown and their bytes; absent when everything is shown.
    std::optional<std::pair<int, std::int64_t>> moreRows() const { return more_; }
    QString noteText() const;
    // How far row `index` is drawn from its place now, in pixels (0 once it has arrived).
    double rowShift(int index) const;
    // Where row `index` started its last move, in pixels from its place.
    double rowStart(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < rowStarts_.size()
                   ? rowStarts_[static_cast<std::size_t>(index)]
                   : 0;
    }
    SectionScaffold* scaffold() const { return scaffold_; }
    QListView* listView() const { return list_; }
    FolderTreemap* treemap() const { return treemap_; }
    QAbstractButton* backButton() const { return back_; }
    std::vector<QAbstractButton*> crumbButtons() const { return crumbs_; }
    std::vector<ChipButton*> filterChips() const { return chips_; }
    QAbstractButton* listButton() const { return listButton_; }
    QAbstractButton* mapButton() const { return mapButton_; }
    QLineEdit* searchField() const { return searchField_; }
    QAbstractButton* measureAgainButton() const { return measureAgain_; }
    QAbstractButton* showInFinderButton() const { return showInFinder_; }
    PageBar* bar() const { return bar_; }
    QMessageBox* confirmation() const { return confirmation_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void springBody();
    void queueRefresh();
    void currentChanged();
    void navigate(const std::filesystem::path& url);
    void rebuildTrail();
    void setBody(Body body, QWidget* widget);
    void updateRows(const std::vector<const Wrenbase::FolderEntry*>& shown);
    void updateMeasuringClock();

    AppModel& model_;
    QPointer<FolderMap> map_;
    QString search_;
    Filter filter_ = Filter::all;
    bool showsMap_ = false;
    std::optional<Wrenbase::FolderEntry> pendingTrash_;
    std::optional<std::filesystem::path> opened_;
    std::filesystem::path shownFolder_;
    bool refreshQueued_ = false;
    Body body_ = Body::looking;
    bool bodyBuilt_ = false;
    // The keyboard was in the body when it last changed: the next list takes the focus back.
    bool keepBodyFocus_ = false;
    std::vector<std::filesystem::path> trail_;
    std::vector<FolderRow> rows_;
    std::optional<std::pair<int, std::int64_t>> more_;
    // When the order changes, each row starts this many pixels from its new place (where it stood before)
    // and moves there with the list's spring; the motion's progress runs from 1 to 0.
    std::vector<double> rowStarts_;
    std::filesystem::path rowsFolder_; // the folder the rows belong to
    Transition* rowMotion_ = nullptr;

    SectionScaffold* scaffold_ = nullptr;
    QWidget* bodyHost_ = nullptr;
    QWidget* bodyWidget_ = nullptr;
    QListView* list_ = nullptr;
    QWidget* listHost_ = nullptr;
    class RowsModel;
    RowsModel* rowsModel_ = nullptr;
    FolderTreemap* treemap_ = nullptr;
    QAbstractButton* back_ = nullptr;
    QHBoxLayout* trailLayout_ = nullptr;
    std::vector<QAbstractButton*> crumbs_;
    std::vector<ChipButton*> chips_;
    QAbstractButton* listButton_ = nullptr;
    QAbstractButton* mapButton_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    PageBar* bar_ = nullptr;
    BarNote* note_ = nullptr;
    QAbstractButton* measureAgain_ = nullptr;
    QAbstractButton* showInFinder_ = nullptr;
    QPointer<QMessageBox> confirmation_;
    QTimer clock_;
};

} // namespace Spacewren
