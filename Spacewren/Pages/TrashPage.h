#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Removal/DeletionLogEntry.h"

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace Spacewren {

class AppModel;
class HistoryRow;
class PageBar;
class PageContent;
class SectionScaffold;
class WrappingLabel;

// The Trash: how much it holds, what this application moved there lately that can still be put back, and
// the ways to open and empty it. Everything shown is read from the model; emptying asks through the main
// window's confirmation.
class TrashPage : public QWidget {
    Q_OBJECT

  public:
    explicit TrashPage(AppModel& model, QWidget* parent = nullptr);

    // What the page shows, the first that applies.
    enum class Content { empty, accessRequired, notMeasured, list, openInFinder, leftAlone };

    // How far back the list reaches.
    static constexpr std::chrono::seconds recentWindow{2'592'000};
    // Rows are made as the list scrolls, this many at a time.
    static constexpr std::size_t rowBatch = 60;

    // The entries of `history` (newest first) moved to the Trash after `now` minus the window that can still
    // be put back, in the history's order.
    static std::vector<Wrenbase::DeletionLogEntry>
    recentlyTrashed(const std::vector<Wrenbase::DeletionLogEntry>& history,
                    const std::unordered_set<Wrenbase::DeletionLogEntry>& restorable, Wrenbase::Date now);

    // The Trash's size from the scan; absent until measured.
    std::optional<std::int64_t> trashBytes() const;
    // The directly distributed edition without access, outside a scan: the Trash is hidden from it.
    bool trashHidden() const;
    Content content() const { return shown_; }

    void putBack(const Wrenbase::DeletionLogEntry& entry);
    void showOlder();
    void askToEmptyTrash();

    SectionScaffold* scaffold() const { return scaffold_; }
    PageBar* bar() const { return bar_; }
    QWidget* contentView() const;
    QAbstractButton* openButton() const { return openButton_; }
    // Absent in the App Store edition.
    QAbstractButton* emptyButton() const { return emptyButton_; }
    // Says which Trash folders emptying leaves alone and why; hidden when it leaves none alone.
    WrappingLabel* leftAloneNote() const { return leftAloneNote_; }
    // Absent unless the history may hold older entries.
    QAbstractButton* showOlderButton() const { return showOlder_; }
    // The rows made so far, top to bottom.
    const std::vector<HistoryRow*>& rows() const { return rows_; }
    // How many rows the list holds in all (some may not be made yet).
    std::size_t listedCount() const { return listed_.size(); }
    // Makes the next batch of rows.
    void fillMore();

  private:
    void refresh();
    void showContent(Content content);
    QWidget* makeList();
    std::uint64_t listKey() const;

    AppModel& model_;
    SectionScaffold* scaffold_ = nullptr;
    PageBar* bar_ = nullptr;
    QAbstractButton* openButton_ = nullptr;
    QAbstractButton* emptyButton_ = nullptr;
    PageContent* content_ = nullptr;
    WrappingLabel* leftAloneNote_ = nullptr;
    Content shown_ = Content::notMeasured;

    std::vector<Wrenbase::DeletionLogEntry> listed_;
    std::vector<HistoryRow*> rows_;
    QVBoxLayout* rowsLayout_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    QAbstractButton* showOlder_ = nullptr;
};

} // namespace Spacewren
