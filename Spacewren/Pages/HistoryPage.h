#pragma once

#include "Wrenbase/Removal/DeletionLogEntry.h"
#include "Wrenbase/Removal/FreedSpace.h"
#include "Wrenbase/Removal/FreedTotal.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

class QAbstractButton;

namespace Spacewren {

class LazyColumn;
class PageBar;
class ListGroupHeader;
class SectionScaffold;
class SectionEmptyState;

// What the application removed, from the deletion log: the total moved to the Trash, the lifetime freed
// figures, and the entries by day, newest first, each offering "Put back" while it can still be restored.
// A plain view over the values it is given; the owner builds it anew when they change.
class HistoryPage : public QWidget {
    Q_OBJECT

  public:
    using Entries = std::vector<Wrenbase::DeletionLogEntry>;
    using EntrySet = std::unordered_set<Wrenbase::DeletionLogEntry>;
    // One day: its date and its entries in the page's order.
    using Day = std::pair<QDate, Entries>;

    // `restorable` absent: each entry is asked whether it can still be put back.
    HistoryPage(Entries entries, std::optional<EntrySet> restorable, bool hasMore, Wrenbase::FreedTotal total,
                std::vector<Wrenbase::FreedSpace::Week> weekly, std::function<void()> onShowOlder,
                std::function<void()> onOpenTrash,
                std::function<void(const Wrenbase::DeletionLogEntry&)> onPutBack, QWidget* parent = nullptr);
    ~HistoryPage() override;

    // The entries moved to the Trash and still logged as there.
    static Entries movedEntries(const Entries& entries);
    // The entries grouped by local day, latest day first.
    static std::vector<Day> days(const Entries& entries);
    // "Today", "Yesterday" or the date with the month in full.
    static QString historyDayTitle(const QDate& day, const QDate& today);
    // The bytes moved to the Trash among `entries`.
    static std::int64_t movedBytes(const Entries& entries);
    // The heading of one day's section.
    static ListGroupHeader* dayHeader(const Day& day);
    // The summary line: "3 moved, 5 entries in total".
    static QString detailText(const Entries& entries);
    bool offersPutBack(const Wrenbase::DeletionLogEntry& entry) const;

    SectionScaffold* scaffold() const { return scaffold_; }
    // Absent while there are no entries.
    LazyColumn* list() const { return list_; }
    // Absent unless older entries exist.
    QAbstractButton* showOlderButton() const { return showOlder_; }
    QAbstractButton* openTrashButton() const { return openTrash_; }
    PageBar* bar() const { return bar_; }
    // The day whose header is pinned to the top of the list now; absent while none is pinned.
    std::optional<QDate> pinnedDay() const { return pinnedDay_; }

    // While a cleanup runs its entries are not read yet: an empty page says so rather than "Nothing
    // removed yet.".
    void setRemovalRunning(bool running);
    // The empty page's words; absent while entries are shown.
    std::optional<QString> emptyText() const;

    int scrollValue() const;
    void setScrollValue(int value);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* buildItem(int index);
    void updatePinnedHeader();

    Entries entries_;
    std::optional<EntrySet> restorable_;
    std::function<void(const Wrenbase::DeletionLogEntry&)> onPutBack_;
    std::vector<Day> days_;
    // Per list item: the day and the entry's position within it, or -1 for the day's header.
    std::vector<std::pair<int, int>> items_;
    SectionScaffold* scaffold_ = nullptr;
    LazyColumn* list_ = nullptr;
    QAbstractButton* showOlder_ = nullptr;
    PageBar* bar_ = nullptr;
    QAbstractButton* openTrash_ = nullptr;
    QWidget* pinned_ = nullptr;
    SectionEmptyState* emptyState_ = nullptr;
    std::optional<QDate> pinnedDay_;
};

} // namespace Spacewren
