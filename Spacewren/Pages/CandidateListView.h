#pragma once

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ClickTracker.h"
#include "Spacewren/Design/ListGroupHeader.h"
#include "Spacewren/Design/Transition.h"

#include "Wrenbase/Scan/CleanupCandidate.h"

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Spacewren {

class FrameSlices;

// One group of a candidate list: a header row when it has a title, then one row per item. `maxBytes` scales
// the size meters of the group's rows.
struct CandidateListGroup {
    std::optional<QString> title;
    std::int64_t bytes = 0;
    std::vector<Wrenbase::CleanupCandidate> items;
    std::int64_t maxBytes = 0;
};

// What a candidate row writes, worked out once per row: a long list draws the same rows again and again.
struct CandidateRowText {
    QString path; // the item as shown, for its icon
    QString name;
    QString folder; // abbreviated
    QString size;
    // The trailing text last drawn and its width.
    QString trailing;
    int trailingWidth = 0;
    // The title and the folder fitted to `fittedWidth`.
    int fittedWidth = -1;
    QString fittedName;
    QString fittedFolder;
};

// The rows of a candidate list for a virtualised view: group headers and candidates, flattened. It keeps the
// groups, the per-group tick counts and how a row is coloured; the ticks themselves stay with the caller.
class CandidateListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    struct Row {
        int group = 0;
        int item = -1; // -1: the group's header
        // While the list changes: room still held for rows that left just above (or below, for the last
        // row), whether the row is coming in, and how far above its new place it stood before.
        int gapAbove = 0;
        int gapBelow = 0;
        bool entering = false;
        int shift = 0;
    };
    // A row that left the list, drawn dissolving in the room it leaves while the change plays.
    struct LeavingRow {
        CandidateListGroup group; // a header when `header`, else the one item it showed
        bool header = false;
        bool selected = false;
        CheckBox::State groupState = CheckBox::State::off;
        int height = 0;
        int anchor = 0; // the row it stands above, or below when `below`
        bool below = false;
        int offset = 0; // from the top of the anchor's gap
        std::uint32_t hex = 0;
        mutable QPixmap snapshot;
    };
    using Colorer = std::function<QColor(const Wrenbase::CleanupCandidate&)>;
    using Detailer = std::function<std::optional<QString>(const Wrenbase::CleanupCandidate&)>;

    explicit CandidateListModel(QObject* parent = nullptr);
    ~CandidateListModel() override;

    // Replaces every row. With a `motion`, rows that leave dissolve, rows that come in dissolve backwards and
    // rows that stay glide from their old places, all along that timing; without, the list changes at once.
    void setGroups(std::vector<CandidateListGroup> groups, std::optional<Timing> motion = std::nullopt);
    // Adds `items` after the last row of group `group`, at once and without motion: a long list comes in
    // slices after its first screen.
    void appendItems(int group, std::vector<Wrenbase::CleanupCandidate> items);
    // The cells and colour of the dissolves: `hex` for every row and header, or each row's own colour.
    void setDissolve(double cell, std::optional<std::uint32_t> hex) {
        dissolveCell_ = cell;
        dissolveHex_ = hex;
    }
    // The set of ticked ids; it must outlive the model or be replaced. Call `selectionChanged` after it
    // changes.
    void setSelection(const std::set<std::string>* selection);
    // Counts the ticks of each group again, a long list in slices; `ticksCounted` follows.
    void selectionChanged();
    bool isCountingTicks() const;
    void setColorer(Colorer colorer) { colorer_ = std::move(colorer); }
    void setDetailer(Detailer detailer) { detailer_ = std::move(detailer); }
    // Rows that cannot be ticked: their box is dimmed and clicks leave them alone.
    void setLocker(std::function<bool(const Wrenbase::CleanupCandidate&)> locker) {
        locker_ = std::move(locker);
    }
    bool isLocked(const Wrenbase::CleanupCandidate& candidate) const { return locker_ && locker_(candidate); }
    // Rows that a group's box ticks, among those not locked (all of them when not given): the others are
    // ticked one by one, and only unticked with their group.
    void setGroupTaker(std::function<bool(const Wrenbase::CleanupCandidate&)> taker) {
        groupTaker_ = std::move(taker);
    }
    bool groupTakes(const Wrenbase::CleanupCandidate& candidate) const {
        return !isLocked(candidate) && (!groupTaker_ || groupTaker_(candidate));
    }

    const std::vector<CandidateListGroup>& groups() const { return groups_; }
    const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    const Wrenbase::CleanupCandidate* candidate(int index) const;
    bool isSelected(const std::string& id) const;
    // Off with nothing ticked; on when every row the box ticks is ticked, or when it ticks none and some are
    // (a click then unticks them); mixed otherwise.
    CheckBox::State groupState(int group) const;
    // Whether the group's box can do anything: tick rows, or untick some.
    bool groupBoxEnabled(int group) const;
    // The row index of a group's header; -1 when the group has none.
    int headerRow(int group) const;
    QColor color(const Wrenbase::CleanupCandidate& candidate) const;
    std::optional<QString> detail(const Wrenbase::CleanupCandidate& candidate) const;
    // The texts of `candidate`'s row, kept while the rows stay.
    CandidateRowText& rowText(const Wrenbase::CleanupCandidate& candidate) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The change now playing: whether one plays, how far it is (0 to 1) and the rows that are leaving.
    bool isMoving() const { return motion_.has_value(); }
    double motionFraction() const;
    const std::vector<LeavingRow>& leavingRows() const { return leaving_; }
    double dissolveCell() const { return dissolveCell_; }
    std::uint32_t dissolveHex(const Wrenbase::CleanupCandidate* candidate) const;
    // The height a row takes now, and where its own drawing starts within it.
    int rowHeight(int index) const;
    int contentTop(int index) const;
    int contentHeight(int index) const;
    // Ends the change: the leaving rows go and every row stands in its place.
    void finishMotion();

  signals:
    void motionStarted();
    // The groups' ticks are counted anew.
    void ticksCounted();

  private:
    // A count of the groups' ticks under way.
    struct TickCount {
        std::vector<std::size_t> ticked;
        std::vector<std::size_t> tickable;
        std::vector<std::size_t> takenTicked;
        std::size_t group = 0;
        std::size_t item = 0;
    };

    static int baseHeight(const Row& row);

    std::vector<CandidateListGroup> groups_;
    std::vector<Row> rows_;
    std::vector<int> headerRows_;
    std::vector<std::size_t> tickedCounts_;
    std::vector<std::size_t> tickableCounts_;    // rows a group's box ticks
    std::vector<std::size_t> takenTickedCounts_; // of those, the ticked ones
    FrameSlices* counting_ = nullptr;
    std::shared_ptr<TickCount> count_;
    const std::set<std::string>* selection_ = nullptr;
    Colorer colorer_;
    Detailer detailer_;
    std::function<bool(const Wrenbase::CleanupCandidate&)> locker_;
    std::function<bool(const Wrenbase::CleanupCandidate&)> groupTaker_;
    std::vector<LeavingRow> leaving_;
    std::optional<Timing> motion_;
    double motionStart_ = 0;
    double dissolveCell_ = 5;
    std::optional<std::uint32_t> dissolveHex_;
    mutable std::unordered_map<const Wrenbase::CleanupCandidate*, CandidateRowText> texts_;
};

// Paints the rows of a `CandidateListModel` as the shared candidate row and group header draw them.
class CandidateRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int rowHeight = 46;
    static constexpr int headerHeight = 34;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Where a row's (or header's) check box sits within the row's rectangle.
    static QRectF checkBoxRect(const QRect& row);

    static void paintHeader(QPainter& painter, const QRect& rect, const CandidateListGroup& group,
                            CheckBox::State state, bool enabled = true);
    static void paintCandidate(QPainter& painter, const QRect& rect, const CandidateListGroup& group,
                               const Wrenbase::CleanupCandidate& candidate, bool selected, bool hovered,
                               const QColor& color, const std::optional<QString>& detail, bool locked = false,
                               CandidateRowText* text = nullptr);
};

// A list of cleanup candidates that builds only the rows in sight: ticks by click, the group's check box in
// its header, "Reveal in Finder" and "Always keep" in the context menu, and the header of the group at the
// top pinned while its rows scroll under it.
class CandidateListView : public QListView {
    Q_OBJECT

  public:
    explicit CandidateListView(QWidget* parent = nullptr);
    ~CandidateListView() override;

    CandidateListModel& listModel() { return model_; }
    // Replaces the rows, playing the change along `motion` while the list is in sight and animations are on.
    void setGroups(std::vector<CandidateListGroup> groups, std::optional<Timing> motion);

    void setOnToggle(std::function<void(const std::string&)> onToggle) { onToggle_ = std::move(onToggle); }
    void setOnToggleGroup(std::function<void(int)> onToggleGroup) {
        onToggleGroup_ = std::move(onToggleGroup);
    }
    void setOnKeep(std::function<void(const Wrenbase::CleanupCandidate&)> onKeep) {
        onKeep_ = std::move(onKeep);
    }

    // Refreshes the drawn ticks after the selection set changed.
    void selectionUpdated();

    // The pinned header now shown (none without groups or rows) and its check box.
    ListGroupHeader* pinnedHeader() const { return pinned_; }
    CheckBox* pinnedCheckBox() const { return pinnedBox_; }

    // The rectangle row `index` draws in now (inside the room it takes while the list changes).
    QRect contentRect(int index) const;
    // Draws the rows leaving the list at this moment of the change; the frame clock calls it.
    void paintLeavingRows(QPainter& painter);
    // Takes the change's present moment; the frame clock calls it.
    void advanceMotion();

    // Acts as a click at `index` would, at `point` within its row (the check box of a header takes it).
    void clickRow(int index, QPoint point = {});
    // The context menu of a candidate row.
    std::unique_ptr<class QMenu> contextMenu(int index);
    // What assistive technology reads of a row: a check box named by the title (or the group's title), with
    // the folder, the trailing text and the size (or the group's size) as its description.
    AccessibleRow accessibleRow(int index) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void rowsChanged();

  private:
    void placePinnedHeader();

    CandidateListModel model_;
    CandidateRowDelegate delegate_;
    std::function<void(const std::string&)> onToggle_;
    std::function<void(int)> onToggleGroup_;
    std::function<void(const Wrenbase::CleanupCandidate&)> onKeep_;
    QPointer<ListGroupHeader> pinned_;
    CheckBox* pinnedBox_ = nullptr;
    int pinnedGroup_ = -1;
    ClickTracker clicks_;
    QPersistentModelIndex pressed_;
    QTimer motionFrames_;
};

} // namespace Spacewren
