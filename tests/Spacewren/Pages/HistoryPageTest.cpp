/*
 * Builds a history page from hand-made log entries and checks what it shows and what its buttons
 * report back. The tests go through build(), which shows the page off screen and wires its three
 * callbacks to counters in a Built; they then read the page's labels, its lazy list and its
 * buttons. The static day grouping and byte sums are first checked alone, then again through the
 * headers and headline they feed. The list creates its items as it scrolls, so a test that reaches
 * far down has to have those items built and the event loop run before it looks at them.
 */
#include "Spacewren/Pages/HistoryPage.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/ListGroupHeader.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Pages/HistoryRow.h"
#include "Spacewren/Pages/LazyColumn.h"
#include "Spacewren/Pages/PageFormat.h"

#include "Support/TempDir.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Spacewren;
using Wrenbase::DeletionLogEntry;
using Wrenbase::LogMode;
using Wrenbase::LogStatus;

namespace {

// Takes the time as local wall clock and stores the instant in milliseconds since the epoch. The
// page groups by local day, so the tests pick their days in local time too and hold in whatever
// time zone they run.
Wrenbase::Date localDate(const QDate& day, int hour, int minute) {
    const QDateTime when(day, QTime(hour, minute));
    return Wrenbase::Date(std::chrono::milliseconds(when.toMSecsSinceEpoch()));
}

// The two trailing optional fields start empty. The put-back test fills in trashPath afterwards,
// since that path is what ties an entry to an item in the Trash.
DeletionLogEntry entry(Wrenbase::Date date, const LogMode& mode, const LogStatus& status, std::int64_t bytes,
                       std::string path) {
    return DeletionLogEntry{date, mode, bytes, status, std::move(path), std::nullopt, std::nullopt};
}

// Holds the page together with what its callbacks recorded. The callbacks point into this object,
// so it lives on the heap and is handed around by unique_ptr, never copied or moved itself.
struct Built {
    std::unique_ptr<HistoryPage> page;
    std::vector<DeletionLogEntry> putBack;
    int showOlder = 0;
    int openTrash = 0;
};

std::unique_ptr<Built> build(HistoryPage::Entries entries, std::optional<HistoryPage::EntrySet> restorable,
                             bool hasMore) {
    auto built = std::make_unique<Built>();
    // The lambdas capture this raw pointer. Returning the unique_ptr moves ownership but not the
    // object, so the pointer stays valid for as long as the caller keeps the result.
    Built* b = built.get();
    built->page = std::make_unique<HistoryPage>(
        std::move(entries), std::move(restorable), hasMore, Wrenbase::FreedTotal{},
        std::vector<Wrenbase::FreedSpace::Week>{}, [b] { ++b->showOlder; }, [b] { ++b->openTrash; },
        [b](const DeletionLogEntry& e) { b->putBack.push_back(e); });
    // The fixed size settles how many rows fit in view, and with it how many the lazy list builds
    // at first.
    built->page->resize(851, 740);
    // Must be set before show(): the page then counts as visible and gets its layout without a
    // window appearing on the screen.
    built->page->setAttribute(Qt::WA_DontShowOnScreen, true);
    built->page->show();
    return built;
}

// Walks the items built so far, top to bottom, and keeps those of type T. Items not yet built are
// left out, so the size of the result equals the full number of rows just when the whole list is
// built.
template <typename T> std::vector<T*> built(const LazyColumn& list) {
    std::vector<T*> found;
    for (int i = 0; i < list.builtCount(); ++i) {
        if (auto* item = qobject_cast<T*>(list.item(i))) {
            found.push_back(item);
        }
    }
    return found;
}

} // namespace

TEST(HistoryPage, NoEntries) {
    // An empty set is not the same as no set: here the page is told that nothing can be put back,
    // while std::nullopt leaves it to find out for itself.
    auto b = build({}, HistoryPage::EntrySet{}, false);
    EXPECT_EQ(b->page->list(), nullptr);
    EXPECT_NE(b->page->findChild<SectionEmptyState*>(), nullptr);
    EXPECT_FALSE(b->page->scaffold()->detailLabel()->isVisible());
    EXPECT_EQ(b->page->showOlderButton(), nullptr);
    QTest::mouseClick(b->page->openTrashButton(), Qt::LeftButton);
    EXPECT_EQ(b->openTrash, 1);
    EXPECT_EQ(b->page->emptyText(), QStringLiteral("Nothing removed yet."));
    // While a cleanup runs its entries are not read yet: the page does not say nothing was removed.
    b->page->setRemovalRunning(true);
    EXPECT_EQ(b->page->emptyText(),
              QStringLiteral("A cleanup is running. What it removes shows here when it ends."));
}

TEST(HistoryPage, DaysNewestFirstWithTitlesAndMovedBytes) {
    const QDate today = QDate::currentDate();
    // The first two entries are two minutes apart across midnight and must land on different days;
    // the second and third are almost 14 hours apart and must share one.
    const HistoryPage::Entries entries = {
        entry(localDate(today, 0, 1), LogMode::trash, LogStatus::trashed, 3'000'000, "/a/today"),
        entry(localDate(today.addDays(-1), 23, 59), LogMode::delete_, LogStatus::deleted, 7'000'000,
              "/a/late"),
        entry(localDate(today.addDays(-1), 10, 0), LogMode::trash, LogStatus::trashed, 2'000'000,
              "/a/morning"),
        entry(localDate(today.addDays(-3), 9, 0), LogMode::delete_, LogStatus::deleted, 5'000'000, "/a/old"),
    };
    const auto days = HistoryPage::days(entries);
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].first, today);
    EXPECT_EQ(days[1].second.size(), 2u);
    EXPECT_EQ(days[1].second[0].path, "/a/late"); // the page's order within a day
    EXPECT_EQ(HistoryPage::historyDayTitle(days[0].first, today), QStringLiteral("Today"));
    EXPECT_EQ(HistoryPage::historyDayTitle(days[1].first, today), QStringLiteral("Yesterday"));
    const QString older = HistoryPage::historyDayTitle(days[2].first, today);
    EXPECT_TRUE(older.contains(QString::number(days[2].first.year())));
    EXPECT_TRUE(older.contains(QLocale().monthName(days[2].first.month())));
    // Yesterday holds 7,000,000 deleted and 2,000,000 trashed bytes; the trashed ones alone count
    // as moved.
    EXPECT_EQ(HistoryPage::movedBytes(days[1].second), 2'000'000);
    EXPECT_EQ(HistoryPage::movedBytes(days[2].second), 0); // deletions add nothing

    auto b = build(entries, HistoryPage::EntrySet{}, false);
    // The headline adds up the moves of all days, 3,000,000 + 2,000,000. The deletions are missing
    // from the figure but still count among the 4 entries of the detail line.
    EXPECT_EQ(b->page->scaffold()->bigText()->text(), bytesText(5'000'000));
    EXPECT_EQ(b->page->scaffold()->detailLabel()->text(), QStringLiteral("2 moved, 4 entries in total"));
    ASSERT_NE(b->page->list(), nullptr);
    EXPECT_EQ(built<ListGroupHeader>(*b->page->list()).size(), 3u);
    EXPECT_EQ(built<HistoryRow>(*b->page->list()).size(), 4u);

    // A day without moves shows no figure; the others show what they moved.
    const auto headers = built<ListGroupHeader>(*b->page->list());
    // The placeholder tells a header that has no size label from one whose label is merely blank;
    // a day without moves must have no label at all.
    const auto sizeOf = [](const ListGroupHeader* header) {
        const auto* size = header->findChild<QLabel*>(QStringLiteral("size"));
        return size ? size->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(sizeOf(headers[0]), bytesText(3'000'000));
    EXPECT_EQ(sizeOf(headers[1]), bytesText(2'000'000));
    EXPECT_EQ(sizeOf(headers[2]), QStringLiteral("<none>"));

    // Nothing moved to the Trash: no zero headline and no zero count above rows that freed space.
    auto deleted = build({entries[1], entries[3]}, std::nullopt, false);
    EXPECT_EQ(deleted->page->scaffold()->bigText()->text(),
              QStringLiteral("History")); // the title, no figure
    EXPECT_EQ(deleted->page->scaffold()->detailLabel()->text(), QStringLiteral("2 entries in total"));
}

TEST(HistoryPage, PutBackFollowsTheRestorableSetOrTheTrash) {
    // Two entries claim to be in the Trash, but files are written for the first one alone. The
    // second has a trashPath that leads nowhere, as after the Trash was emptied.
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "Trash/files/report.pdf", "x");
    // A real Trash item has its record naming where it came from.
    TestSupport::writeFile(dir / "Trash/info/report.pdf.trashinfo",
                           "[Trash Info]\nPath=" + (dir / "report.pdf").string() +
                               "\nDeletionDate=2025-03-14T09:26:53\n");
    const auto now = std::chrono::system_clock::now();
    DeletionLogEntry inTrash =
        entry(now, LogMode::trash, LogStatus::trashed, 10, (dir / "report.pdf").string());
    inTrash.trashPath = (dir / "Trash/files/report.pdf").string();
    DeletionLogEntry emptied =
        entry(now, LogMode::trash, LogStatus::trashed, 20, (dir / "gone.pdf").string());
    emptied.trashPath = (dir / "Trash/files/gone.pdf").string();

    // Both passes must end in the same rows. With a set, membership in it decides; without one,
    // the page has to go by what lies in the Trash folder.
    for (const bool withSet : {true, false}) {
        SCOPED_TRACE(withSet);
        auto b = build({inTrash, emptied},
                       withSet ? std::optional(HistoryPage::EntrySet{inTrash}) : std::nullopt, true);
        const auto rows = built<HistoryRow>(*b->page->list());
        // Both entries carry the same time, so the rows keep the order they were passed in: row 0
        // is the one still in the Trash.
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_NE(rows[0]->putBackButton(), nullptr);
        EXPECT_EQ(rows[1]->putBackButton(), nullptr);
        QTest::mouseClick(rows[0]->putBackButton(), Qt::LeftButton);
        ASSERT_EQ(b->putBack.size(), 1u);
        EXPECT_EQ(b->putBack[0], inTrash);

        ASSERT_NE(b->page->showOlderButton(), nullptr);
        // Clicked twice to show that the button stays usable and reports each press, and does not
        // retire after the first.
        QTest::mouseClick(b->page->showOlderButton(), Qt::LeftButton);
        QTest::mouseClick(b->page->showOlderButton(), Qt::LeftButton);
        EXPECT_EQ(b->showOlder, 2);
    }
}

TEST(HistoryPage, LongHistoryIsBuiltAsItScrollsAndPinsItsDay) {
    const QDate today = QDate::currentDate();
    HistoryPage::Entries entries;
    // i / 100 gives 0 for the first hundred and 5 for the last, so this makes six days of 100
    // entries, newest first: 606 items with the headers. Noon keeps the entries far from midnight.
    for (int i = 0; i < 600; ++i) {
        entries.push_back(entry(localDate(today.addDays(-(i / 100)), 12, 0), LogMode::trash,
                                LogStatus::trashed, 1000, "/x/file" + std::to_string(i)));
    }
    auto b = build(entries, HistoryPage::EntrySet{}, true);
    LazyColumn* list = b->page->list();
    // The bound is loose on purpose: it proves that most of the 606 items are not built yet,
    // without fixing how many fit in view.
    EXPECT_LT(list->builtCount(), 200);
    EXPECT_FALSE(b->page->showOlderButton()->isVisibleTo(b->page.get())); // follows the last day
    // At the top no day is pinned; the pinned day appears once the list has scrolled into the
    // day's rows.
    EXPECT_FALSE(b->page->pinnedDay());
    b->page->setScrollValue(3000);
    QCoreApplication::processEvents();
    EXPECT_EQ(b->page->pinnedDay(), today);
    // Just past the second day's header (item 101: one header and 100 rows before it).
    list->buildThrough(101);
    QCoreApplication::processEvents();
    b->page->setScrollValue(list->item(101)->y() + 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(b->page->pinnedDay(), today.addDays(-1));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // Reaching the end builds more items, which pushes the maximum further down, so the jump is
    // repeated. The limit of 100 rounds turns a list that stops growing into a failed check below
    // instead of an endless loop.
    for (int i = 0; i < 100 && list->builtCount() < list->count(); ++i) {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(list->builtCount(), list->count());
    EXPECT_TRUE(b->page->showOlderButton()->isVisibleTo(b->page.get()));
}
