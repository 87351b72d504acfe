/*
 * Shows the log of removals grouped by day, or an empty state when there are no entries. The
 * constructor sorts the entries into days and flattens these into one index of headers and rows,
 * from which the lazy column asks for widgets through buildItem as it needs them. Scrolling,
 * resizing and newly built rows all lead to updatePinnedHeader, which keeps a second copy of the
 * current day's header at the top of the view. Showing older entries, opening the Trash and
 * putting an item back are left to the callbacks passed in.
 */
#include "Spacewren/Pages/HistoryPage.h"

#include "Spacewren/Design/FreedProgressCard.h"
#include "Spacewren/Design/ListGroupHeader.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Pages/HistoryRow.h"
#include "Spacewren/Pages/LazyColumn.h"
#include "Spacewren/Pages/PageFormat.h"

#include "Wrenbase/Removal/PutBack.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace Spacewren {

using Wrenbase::DeletionLogEntry;
using Wrenbase::LogMode;
using Wrenbase::LogStatus;

namespace {

// The one test behind the headline, the day figures and the moved count. Entries that fail it
// still get their row and count in the total.
bool isMoved(const DeletionLogEntry& entry) {
    return entry.mode == LogMode::trash && entry.status == LogStatus::trashed;
}

} // namespace

HistoryPage::HistoryPage(Entries entries, std::optional<EntrySet> restorable, bool hasMore,
                         Wrenbase::FreedTotal total, std::vector<Wrenbase::FreedSpace::Week> weekly,
                         std::function<void()> onShowOlder, std::function<void()> onOpenTrash,
                         std::function<void(const DeletionLogEntry&)> onPutBack, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), restorable_(std::move(restorable)),
      onPutBack_(std::move(onPutBack)) {
    std::optional<QString> headline;
    std::optional<QString> detail;
    QWidget* content = nullptr;
    if (entries_.empty()) {
        emptyState_ =
            new SectionEmptyState("clock.arrow.circlepath", 0xA9AFB9, tr("Nothing removed yet."), false);
        content = emptyState_;
    } else {
        // Nothing moved to the Trash: no figure, rather than a zero above rows that freed space.
        if (!movedEntries(entries_).empty()) {
            headline = bytesText(movedBytes(entries_));
        }
        detail = detailText(entries_);
        // The days and the flat index must be complete before the column is created, because
        // buildItem looks up both.
        days_ = days(entries_);
        for (int day = 0; day < int(days_.size()); ++day) {
            // A row of -1 stands for the day's header. Two days with 2 and 1 entries give (0,-1),
            // (0,0), (0,1), (1,-1), (1,0), so the column has five items.
            items_.emplace_back(day, -1);
            for (int row = 0; row < int(days_[std::size_t(day)].second.size()); ++row) {
                items_.emplace_back(day, row);
            }
        }
        auto* card = new QWidget;
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(0, 10, 0, 14);
        cardLayout->addWidget(new FreedProgressCard(total, std::move(weekly)));
        QWidget* footer = nullptr;
        if (hasMore) {
            footer = new QWidget;
            auto* footerLayout = new QHBoxLayout(footer);
            footerLayout->setContentsMargins(0, 12, 0, 12);
            auto* button = new QuietButton(tr("Show older"));
            connect(button, &QAbstractButton::clicked, this, [onShowOlder = std::move(onShowOlder)] {
                if (onShowOlder) {
                    onShowOlder();
                }
            });
            showOlder_ = button;
            footerLayout->addStretch(1);
            footerLayout->addWidget(button);
            footerLayout->addStretch(1);
        }
        list_ = new LazyColumn(
            int(items_.size()), [this](int index) { return buildItem(index); }, QMargins(18, 8, 18, 8), 0,
            card, footer);
        // Which header is pinned depends on the scroll position and on how many rows exist, so a
        // change of either works it out again.
        connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { updatePinnedHeader(); });
        connect(list_, &LazyColumn::itemsBuilt, this, [this] { updatePinnedHeader(); });
        content = list_;
    }

    bar_ = new PageBar(tr("Put back works until the Trash is emptied."),
                       hexColor(sectionHex(AppSection::history)));
    auto* openTrash = new PillButton(tr("Open Trash"));
    connect(openTrash, &QAbstractButton::clicked, this, [onOpenTrash = std::move(onOpenTrash)] {
        if (onOpenTrash) {
            onOpenTrash();
        }
    });
    openTrash_ = openTrash;
    bar_->addButton(openTrash);

    scaffold_ = new SectionScaffold(AppSection::history, headline, 0, detail, false, 0, content, bar_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
}

HistoryPage::~HistoryPage() = default;

// Only the empty state has wording that depends on a running cleanup; with entries on the page
// this does nothing.
void HistoryPage::setRemovalRunning(bool running) {
    if (emptyState_ != nullptr) {
        emptyState_->label()->setText(running ? tr("A cleanup is running. What it removes shows here when "
                                                   "it ends.")
                                              : tr("Nothing removed yet."));
    }
}

std::optional<QString> HistoryPage::emptyText() const {
    return emptyState_ != nullptr ? std::optional(emptyState_->label()->text()) : std::nullopt;
}

HistoryPage::Entries HistoryPage::movedEntries(const Entries& entries) {
    Entries moved;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(moved), isMoved);
    return moved;
}

std::int64_t HistoryPage::movedBytes(const Entries& entries) {
    std::int64_t sum = 0;
    for (const DeletionLogEntry& entry : entries) {
        if (isMoved(entry)) {
            sum += entry.bytes;
        }
    }
    return sum;
}

std::vector<HistoryPage::Day> HistoryPage::days(const Entries& entries) {
    // The reversed order puts the latest day first. Within a day the entries keep the order they
    // had in the log.
    std::map<QDate, Entries, std::greater<>> byDay;
    for (const DeletionLogEntry& entry : entries) {
        // Grouping goes by the local calendar date, so an entry made just after local midnight
        // falls under the new day even where UTC is still on the previous one.
        byDay[localDateTime(entry.date).date()].push_back(entry);
    }
    return {byDay.begin(), byDay.end()};
}

// Takes today as an argument, so the result for a date doesn't depend on the clock. Any day other
// than today or the one before, a future one included, gets its full date.
QString HistoryPage::historyDayTitle(const QDate& day, const QDate& today) {
    if (day == today) {
        return tr("Today", "History day header");
    }
    if (day == today.addDays(-1)) {
        return tr("Yesterday", "History day header");
    }
    return dayMonthYearText(day, false);
}

// Makes both the headers in the list and the pinned copy, so the two read alike. The result has no
// parent yet; the caller places it.
ListGroupHeader* HistoryPage::dayHeader(const Day& day) {
    // A day without moves shows no figure: its rows freed space all the same.
    const bool moved = !movedEntries(day.second).empty();
    return new ListGroupHeader(historyDayTitle(day.first, QDate::currentDate()),
                               moved ? std::optional(movedBytes(day.second)) : std::nullopt, nullptr);
}

// With 12 entries of which 9 were moved, the English text reads "9 moved, 12 entries in total";
// with none moved, only the second part remains.
QString HistoryPage::detailText(const Entries& entries) {
    // Two counts, each with its own plural wording, joined into one line.
    const auto movedCount = int(movedEntries(entries).size());
    const QString all =
        tr("%n entries in total", "History summary; plural variants for both counts", int(entries.size()));
    if (movedCount == 0) {
        return all;
    }
    const QString moved = tr("%n moved", "History summary; plural variants for both counts", movedCount);
    return tr("%1, %2", "History summary: moved count, then all entries").arg(moved, all);
}

bool HistoryPage::offersPutBack(const DeletionLogEntry& entry) const {
    // A set that was passed in has the last word, even when empty: then no row offers to put back.
    // Only without a set is each entry checked by itself.
    if (restorable_) {
        return restorable_->contains(entry);
    }
    return Wrenbase::PutBack::liesInTrash(entry);
}

QWidget* HistoryPage::buildItem(int index) {
    const auto [day, row] = items_[std::size_t(index)];
    const Day& group = days_[std::size_t(day)];
    if (row < 0) {
        return dayHeader(group);
    }
    const DeletionLogEntry& entry = group.second[std::size_t(row)];
    std::function<void()> putBack;
    if (offersPutBack(entry)) {
        // The entry is captured by value, so the callback doesn't depend on the storage of days_;
        // onPutBack_ is looked up at the time of the click.
        putBack = [this, entry] {
            if (onPutBack_) {
                onPutBack_(entry);
            }
        };
    }
    return new HistoryRow(entry, std::move(putBack));
}

int HistoryPage::scrollValue() const {
    return list_ ? list_->verticalScrollBar()->value() : 0;
}

// Rows are built lazily, so the content may still be too short for the wanted position. Batches of
// 20 are added until it covers the value plus one view height, or no items are left: a value of
// 2000 in a list 600 high needs 2600.
void HistoryPage::setScrollValue(int value) {
    if (!list_) {
        return;
    }
    // Build enough rows to reach the place first.
    while (list_->builtCount() < list_->count() &&
           list_->widget()->sizeHint().height() < value + list_->height()) {
        list_->buildThrough(list_->builtCount() + 20);
    }
    // A scroll bar clamps a value to its current range, so the new rows have to be laid out before
    // the value is set.
    list_->settle();
    list_->verticalScrollBar()->setValue(value);
}

void HistoryPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updatePinnedHeader();
}

void HistoryPage::updatePinnedHeader() {
    if (!list_) {
        return;
    }
    // Rows just built have their places only once the layout has run.
    list_->settle();
    // The pinned day is the last one whose header has gone above the top of the visible area.
    std::optional<int> day;
    std::optional<int> nextTop; // where the next day's header stands, in sight
    // Only built items have a widget to measure. Headers come in order from top to bottom, so each
    // one above the edge replaces the day found before it, and the first one in sight ends the
    // search.
    for (int index = 0; index < list_->builtCount(); ++index) {
        const auto [itemDay, row] = items_[std::size_t(index)];
        if (row >= 0) {
            continue;
        }
        const QWidget* header = list_->item(index);
        const int top = header->mapTo(list_->viewport(), QPoint(0, 0)).y();
        // A header exactly at the edge still counts as in sight, so it isn't covered by a copy of
        // itself.
        if (top >= 0) {
            nextTop = top;
            break;
        }
        day = itemDay;
    }
    const std::optional<QDate> date = day ? std::optional(days_[std::size_t(*day)].first) : std::nullopt;
    // A new header is made only when the day changes; scrolling within a day just moves the
    // existing one. With no day above the edge, the old one is removed and none takes its place.
    if (date != pinnedDay_) {
        delete pinned_;
        pinned_ = nullptr;
        pinnedDay_ = date;
        if (day) {
            pinned_ = dayHeader(days_[std::size_t(*day)]);
            // As a child of the viewport rather than of the scrolled content, the header stays in
            // place while the rows move under it. A child added to a visible parent stays hidden
            // until show() is called.
            pinned_->setParent(list_->viewport());
            pinned_->show();
        }
    }
    if (pinned_) {
        // The next day's header pushes the pinned one up as it arrives.
        const int top = nextTop ? std::min(0, *nextTop - pinned_->height()) : 0;
        // The 18 on each side matches the column's side margins, so the copy lines up with the
        // headers in the list. With a pinned height of 30, a next header at 12 gives a top of -18,
        // and one at 50 gives 0.
        pinned_->setGeometry(18, top, list_->viewport()->width() - 36, pinned_->height());
        // Rows built later must not cover the header, so it's brought to the front on each update.
        pinned_->raise();
    }
}

} // namespace Spacewren
