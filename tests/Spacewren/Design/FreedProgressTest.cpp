/*
 * Checks the widgets that tell how much space was freed: chart, badges and card for the history,
 * and the summary sheet, item list and space bar for a single cleanup. Helpers make plain weeks,
 * items and reports, the widgets turn them into cells, texts and rows, and the tests read those
 * back. A report's amounts are set apart from its items: the freed amount picks the form of the
 * sheet, while the items fill the list. Windows are shown before the visibility of their parts is
 * checked, because a child of a hidden window counts as hidden.
 */
#include "Spacewren/Design/CleanupItemList.h"
#include "Spacewren/Design/CleanupSummarySheet.h"
#include "Spacewren/Design/FreeSpaceBar.h"
#include "Spacewren/Design/FreedProgressCard.h"
#include "Spacewren/Design/MilestoneBadge.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/WeeklyFreedChart.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Model/AppModel.h"
#include "Support/Units.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Spacewren;
using Wrenbase::FreedSpace::Week;

namespace {

// Makes one week per amount, seven days apart and oldest first, starting 2900 weeks after 1970, in
// the summer of 2025. The last amount is the one that the chart and card treat as the current
// week, whatever today's date is.
std::vector<Week> weeks(const std::vector<std::int64_t>& bytes) {
    std::vector<Week> result;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        result.push_back({Wrenbase::Date(std::chrono::hours(24 * 7 * static_cast<int>(i + 2900))), bytes[i]});
    }
    return result;
}

// Shown as the report sheet is, with animations off: each click's outcome is there at once.
template <typename View> void show(View& view) {
    MotionPreference{.enabled = false}.apply(&view);
    view.setAttribute(Qt::WA_DontShowOnScreen, true);
    view.show();
}

} // namespace

TEST(WeeklyFreedChart, ColumnsScaleToThePeakAndTheCurrentWeekGlows) {
    struct Case {
        std::vector<std::int64_t> bytes;
        std::vector<int> filled;
    };
    // The count is bytes × 10 / peak, rounded up: against 100 GB, 50 GB gives 5, and 10 GB plus
    // one byte is just over one cell and gives 2. Zero and negative amounts light nothing.
    const Case cases[] = {
        {{}, {}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1, 100 * GB, 50 * GB, 10 * GB + 1}, {1, 10, 5, 2}}, // one byte still lights a cell
        {{1, 1}, {10, 10}},                                   // a peak below 2 counts as 1
        {{-5, 3}, {0, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WeeklyFreedChart::filledCells(weeks(c.bytes), 10), c.filled);
    }
    // The peak is at least 1 even without weeks, which keeps it usable as a divisor.
    EXPECT_EQ(WeeklyFreedChart::peak({}), 1);

    WeeklyFreedChart chart(weeks({0, 8 * GB, 2 * GB, 4 * GB}), 10, 7, 2);
    // Ten rows of 7 with nine gaps of 2 between them: 70 + 18 = 88.
    EXPECT_DOUBLE_EQ(chart.canvasHeight(), 88);
    const auto cells = chart.cells(400);
    EXPECT_EQ(cells.filled.size() + cells.empty.size(), 40u);
    // Against the peak of 8 GB the weeks light 0, 10, 3 and 5 cells; 2 GB comes to 2.5 and is
    // rounded up.
    EXPECT_EQ(cells.filled.size(), 10u + 3 + 5);
    // Only the current (last) week glows, from the bottom row up.
    ASSERT_EQ(cells.highlighted.size(), 5u);
    for (const QRectF& cell : cells.highlighted) {
        // 400 over four weeks gives 100 a column, so the last one starts at 300; 97 of it is cell
        // and 3 is gap.
        EXPECT_DOUBLE_EQ(cell.x(), 300);
        EXPECT_DOUBLE_EQ(cell.width(), 97);
    }
    // The bottom row has nine rows of 7 + 2 above it, so it starts at 81 and ends at the canvas
    // height of 88.
    EXPECT_DOUBLE_EQ(cells.highlighted.front().y(), 81);
    // A narrow chart keeps its cells 2 points wide.
    EXPECT_DOUBLE_EQ(chart.cells(8).filled.front().width(), 2);
    EXPECT_TRUE(chart.toolTip(1).startsWith(QStringLiteral("Week of ")));
    EXPECT_TRUE(chart.toolTip(1).endsWith(QStringLiteral(": ") + formatBytes(8 * GB)))
        << chart.toolTip(1).toStdString();

    // Under the columns, the labels that fit at each width, never overlapping.
    chart.show();
    for (const int width : {400, 150, 110, 60, 20}) {
        chart.resize(width, chart.sizeHint().height());
        // Lets pending layout events run, so the labels have their place and visibility for this
        // width before they are read.
        QCoreApplication::processEvents();
        SCOPED_TRACE(width);
        // Fails if the labels force a minimum width on the chart, in which case the narrow widths
        // would not really be tried.
        EXPECT_EQ(chart.width(), width);
        std::vector<QRect> shown;
        for (const QLabel* label : chart.findChildren<QLabel*>()) {
            if (label->isVisible()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
                EXPECT_TRUE(chart.rect().contains(label->geometry())) << label->text().toStdString();
                shown.push_back(label->geometry());
            }
        }
        // How many labels remain at a narrow width is left open, so overlap is checked just when
        // both are there.
        if (shown.size() == 2) {
            EXPECT_FALSE(shown[0].intersects(shown[1]));
        }
        if (width >= 400) {
            EXPECT_EQ(shown.size(), 2u);
        }
    }
    chart.hide();

    WeeklyFreedChart empty({}, 10, 7, 2);
    EXPECT_TRUE(empty.cells(400).filled.empty());
    EXPECT_TRUE(empty.startText().isEmpty());
    // The canvas keeps its height without weeks, so the height does not depend on the data.
    EXPECT_EQ(empty.canvas()->height(), 88);
}

TEST(MilestoneBadge, ReachedAtTheAmountAndSymbolsByThreshold) {
    // A limit belongs to the step it opens: one byte less still gives the symbol of the step
    // before.
    EXPECT_EQ(milestoneSymbol(10 * GB - 1), "leaf.fill");
    EXPECT_EQ(milestoneSymbol(10 * GB), "sparkles");
    EXPECT_EQ(milestoneSymbol(1000 * GB - 1), "crown.fill");
    EXPECT_EQ(milestoneSymbol(1000 * GB), "trophy.fill");
    // The set drops duplicates, so two milestones sharing a symbol would bring the count below
    // seven.
    std::set<std::string> symbols;
    for (std::int64_t m : Wrenbase::FreedSpace::milestones) {
        symbols.insert(milestoneSymbol(m));
    }
    EXPECT_EQ(symbols.size(), 7u);
    EXPECT_EQ(milestoneText(1 * GB), QStringLiteral("1 GB"));
    EXPECT_EQ(milestoneText(250 * GB), QStringLiteral("250 GB"));
    EXPECT_EQ(milestoneText(1000 * GB), QStringLiteral("1 TB"));

    // The milestone comes first, the total freed second. Equal amounts count as reached, and a
    // reached badge has no meter.
    MilestoneBadge reached(10 * GB, 10 * GB);
    EXPECT_TRUE(reached.isReached());
    EXPECT_EQ(reached.meter(), nullptr);
    EXPECT_EQ(reached.glyph()->frame().hex, 0x5BDB75u);
    EXPECT_EQ(reached.accessibleName(), QStringLiteral("10 GB freed: reached"));

    MilestoneBadge almost(10 * GB, 10 * GB - 1);
    EXPECT_FALSE(almost.isReached());
    ASSERT_NE(almost.meter(), nullptr);
    EXPECT_GE(almost.meter()->litCells(), PixelMeter::cells - 1); // nearly full
    EXPECT_EQ(almost.glyph()->frame().hex, 0x8B8D8Fu);
    EXPECT_EQ(almost.accessibleName(), QStringLiteral("10 GB freed: not yet"));
}

TEST(FreedProgressCard, TotalsAndEmptyHistory) {
    // Without history the card still shows its texts for 0 bytes and all seven badges; just the
    // start date has no value.
    FreedProgressCard empty({}, {});
    EXPECT_EQ(empty.totalText(), formatBytes(0));
    EXPECT_FALSE(empty.sinceText());
    EXPECT_EQ(empty.thisWeekText(), QStringLiteral("This week: ") + formatBytes(0));
    EXPECT_EQ(empty.badges().size(), 7u);

    Wrenbase::FreedTotal total;
    // The total is passed apart from the weeks, which add up to 4 GB here. 12 GB lies past the
    // second milestone and short of the third.
    total.bytes = 12 * GB;
    total.since = Wrenbase::Date(std::chrono::seconds(1'741'000'000)); // 3 March 2025
    FreedProgressCard card(total, weeks({GB, 3 * GB}));
    EXPECT_EQ(card.thisWeekText(), QStringLiteral("This week: ") + formatBytes(3 * GB));
    ASSERT_TRUE(card.sinceText());
    // Looks for the year alone, so the test does not depend on how day and month are written.
    EXPECT_TRUE(card.sinceText()->contains(QStringLiteral("2025"))) << card.sinceText()->toStdString();
    EXPECT_TRUE(card.badges()[1]->isReached());
    EXPECT_FALSE(card.badges()[2]->isReached());
    card.resize(720, card.sizeHint().height());
    show(card);
    card.grab().save(QStringLiteral("freed-progress-card-test.png"));
}

namespace {

using Outcome = CleanupReport::Item::Outcome;

// The free space afterwards follows from freed: 40 GB and 9 GB freed make 49 GB. The trashed
// amount stays out of that sum, since files in the Trash still take up space.
CleanupReport report(std::int64_t freed, std::vector<CleanupReport::Item> items, std::int64_t trashed = 0) {
    CleanupReport r;
    r.freed = freed;
    r.freeBefore = 40 * GB;
    r.freeAfter = 40 * GB + freed;
    r.capacity = 500 * GB;
    r.trashed = trashed;
    r.items = std::move(items);
    return r;
}

// Outcomes repeat by index as deleted, left, trashed. Seven items therefore have the left ones at
// 1 and 4, and just those carry a reason.
std::vector<CleanupReport::Item> mixedItems(int count) {
    std::vector<CleanupReport::Item> items;
    for (int i = 0; i < count; ++i) {
        const Outcome outcome =
            i % 3 == 1 ? Outcome::left : (i % 3 == 2 ? Outcome::trashed : Outcome::deleted);
        items.push_back({std::to_string(i), "/x/item" + std::to_string(i), 1000, outcome,
                         outcome == Outcome::left ? QStringLiteral("In use") : QString()});
    }
    return items;
}

std::vector<std::string> ids(const std::vector<CleanupReport::Item>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.id);
    }
    return result;
}

} // namespace

TEST(CleanupSummarySheet, FreedFormListsItemsClosedUntilToggled) {
    int done = 0;
    // The four items add up to 4000 bytes, so the 9 GB and 2 GB in the texts can come from the
    // report's own amounts alone.
    CleanupSummarySheet sheet(report(9 * GB, mixedItems(4), 2 * GB), 0, [&] { ++done; });
    show(sheet);
    EXPECT_TRUE(sheet.isFreedForm());
    EXPECT_EQ(sheet.glyph()->symbol(), "checkmark.circle.fill");
    const QStringList texts = sheet.texts();
    EXPECT_TRUE(texts.contains(formatBytes(9 * GB)));
    EXPECT_TRUE(texts.contains(QStringLiteral("Free before: ") + formatBytes(40 * GB)));
    EXPECT_TRUE(texts.contains(QStringLiteral("Free now: ") + formatBytes(49 * GB)));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Also moved %1 to the Trash. That space comes back once the Trash is emptied.")
            .arg(formatBytes(2 * GB))));
    EXPECT_EQ(sheet.milestonePlaque(), nullptr);

    CleanupItemList* list = sheet.itemList();
    ASSERT_NE(list, nullptr);
    // Trashed items count as removed: 0 and 3 were deleted, 2 went to the Trash, and 1 stayed.
    EXPECT_EQ(list->toggleText(), QStringLiteral("3 removed · 1 left alone"));
    EXPECT_FALSE(list->isOpen());
    EXPECT_FALSE(list->box()->isVisible());
    QTest::mouseClick(list->toggle(), Qt::LeftButton);
    EXPECT_TRUE(list->box()->isVisible());
    QTest::mouseClick(list->toggle(), Qt::LeftButton);
    EXPECT_FALSE(list->box()->isVisible());

    QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
    EXPECT_EQ(done, 1);
    // Return presses the button as a click does.
    EXPECT_EQ(sheet.doneButton()->shortcut(), QKeySequence(Qt::Key_Return));
    // Qt answers a button's shortcut with animateClick, so this takes the same path as the key
    // without needing an active window. The button is released a moment later by a timer, hence
    // the wait.
    sheet.doneButton()->animateClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done == 2; }, 30000));
}

TEST(CleanupSummarySheet, NothingFreedOpensAndLocksTheListWithLeftItemsFirst) {
    std::vector<CleanupReport::Item> items = mixedItems(7);
    // Moving 3 GB to the Trash does not make this the freed form, because the freed amount is
    // still 0.
    CleanupSummarySheet sheet(report(0, items, 3 * GB), 0, [] {});
    show(sheet);
    EXPECT_FALSE(sheet.isFreedForm());
    EXPECT_EQ(sheet.glyph()->symbol(), "exclamationmark.triangle.fill");
    const QStringList texts = sheet.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("2 items were left alone")));
    EXPECT_TRUE(texts.contains(QStringLiteral("The rest, %1, went to the Trash.").arg(formatBytes(3 * GB))));
    EXPECT_FALSE(texts.contains(QStringLiteral("Free before: ") + formatBytes(40 * GB)));
    EXPECT_TRUE(sheet.findChildren<FreeSpaceBar*>().empty());

    CleanupItemList* list = sheet.itemList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isOpen());
    EXPECT_TRUE(list->box()->isVisible());
    EXPECT_FALSE(list->toggle()->isEnabled());
    // The toggle is disabled, so the click must not close the list.
    QTest::mouseClick(list->toggle(), Qt::LeftButton);
    EXPECT_TRUE(list->box()->isVisible());
    // The left items 1 and 4 come first, and both groups keep the order they were given in.
    EXPECT_EQ(ids(list->rowOrder()), (std::vector<std::string>{"1", "4", "0", "2", "3", "5", "6"}));
    EXPECT_EQ(list->rows().size(), 7u);
    EXPECT_EQ(list->rows()[0]->toolTip(), QStringLiteral("/x/item1"));
    // Seven rows scroll inside the capped box; the reason is shown as given.
    EXPECT_EQ(list->box()->height(), 220);
    EXPECT_TRUE(list->rows()[0]->findChildren<QLabel*>().size() >= 2);
    bool reasonShown = false;
    for (QLabel* label : list->rows()[0]->findChildren<QLabel*>()) {
        reasonShown |= label->text() == QStringLiteral("In use");
    }
    EXPECT_TRUE(reasonShown);
    sheet.grab().save(QStringLiteral("cleanup-report-left-test.png"));
}

TEST(CleanupSummarySheet, TrashReportWithMilestoneHasNoListAndFiveItemsTakeTheirNaturalHeight) {
    // A report without items gives no list at all, not an empty one. The milestone travels in the
    // report, while the overall total of 51 GB is passed beside it.
    CleanupReport trash = report(GB, {});
    trash.milestone = 50 * GB;
    CleanupSummarySheet sheet(trash, 51 * GB, [] {});
    EXPECT_EQ(sheet.itemList(), nullptr);
    ASSERT_NE(sheet.milestonePlaque(), nullptr);
    EXPECT_TRUE(sheet.texts().contains(QStringLiteral("New milestone: 50 GB")));
    EXPECT_TRUE(
        sheet.texts().contains(formatBytes(51 * GB) + QStringLiteral(" freed with Spacewren so far")));
    EXPECT_FALSE(sheet.texts().join(' ').contains(QStringLiteral("Trash")));

    CleanupItemList five(mixedItems(5), false);
    show(five);
    QTest::mouseClick(five.toggle(), Qt::LeftButton);
    // Five rows stay under the cap of 220, so the box is as high as its content and needs no
    // scroll bar.
    EXPECT_EQ(five.box()->height(), five.box()->widget()->sizeHint().height());
    EXPECT_LT(five.box()->height(), 220);
    EXPECT_EQ(five.box()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The three copies share one id and still count as three, and the part about left items stays
    // in the text at 0.
    CleanupItemList none(std::vector<CleanupReport::Item>(3, mixedItems(1)[0]), false);
    EXPECT_EQ(none.toggleText(), QStringLiteral("3 removed · 0 left alone"));
}

// Every row of the report shows its size whole beside a long path and a long reason, and a short list shows
// every row whole, in both forms of the sheet.
TEST(CleanupSummarySheet, EverySizeAndEveryRowShowsWhole) {
    const std::vector<CleanupReport::Item> items = {
        {"0", "/home/wren/.cache/com.example.a-rather-long-application-name/cache-data", 2'000'000,
         CleanupReport::Item::Outcome::left,
         QStringLiteral("Not removed: the deletion log is held by another program")},
        {"1", "/home/wren/.cache/thumbnails", 2'000'000, CleanupReport::Item::Outcome::deleted, {}},
        {"2",
         "/home/wren/Downloads/installer.tar.gz",
         999'000'000,
         CleanupReport::Item::Outcome::trashed,
         {}},
    };
    // With 0 the list is open from the start, with 9 GB it starts closed, so both forms go through
    // the same checks.
    for (const std::int64_t freed : {std::int64_t(0), 9 * GB}) {
        SCOPED_TRACE(freed);
        CleanupReport shown = report(freed, items, 0);
        shown.milestone = 50 * GB;
        // Inside a window of its own, as the main window holds it.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Adding it to the layout makes the sheet a child of the window, which deletes it at the
        // end of each round.
        auto* sheetOwned = new CleanupSummarySheet(shown, 51 * GB, [] {});
        layout->addWidget(sheetOwned);
        CleanupSummarySheet& sheet = *sheetOwned;
        show(window);
        QCoreApplication::processEvents();
        CleanupItemList* list = sheet.itemList();
        ASSERT_NE(list, nullptr);
        if (!list->isOpen()) {
            QTest::mouseClick(list->toggle(), Qt::LeftButton);
        }
        // Opening the list changes the height of the box, so the layout has to settle before any
        // geometry is read.
        QCoreApplication::processEvents();
        ASSERT_EQ(list->rows().size(), 3u);
        for (QWidget* row : list->rows()) {
            // Whole inside the box: a short list takes the height of its rows.
            const QRect shown = QRect(row->mapTo(list->box()->viewport(), QPoint(0, 0)), row->size());
            EXPECT_TRUE(list->box()->viewport()->rect().contains(shown))
                << row->toolTip().toStdString() << " at " << shown.top() << "+" << shown.height() << " in "
                << list->box()->viewport()->width() << "x" << list->box()->viewport()->height() << ", row "
                << shown.left() << "+" << shown.width();
            for (QLabel* label : row->findChildren<QLabel*>()) {
                // A wrapping label may be narrower than its text on one line, so the width check
                // below does not suit it.
                if (label->text().isEmpty() || label->wordWrap()) {
                    continue;
                }
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << label->text().toStdString();
                // A label wide enough for its text could still stick out of the row, so its
                // position is checked too.
                EXPECT_TRUE(row->rect().contains(QRect(label->mapTo(row, QPoint(0, 0)), label->size())))
                    << label->text().toStdString();
            }
        }
    }
}

TEST(FreeSpaceBar, ColumnsShareUsedFreedAndFree) {
    struct Case {
        std::int64_t freed, freeAfter, capacity;
        double width;
        // In order: all columns, used ones, freed ones; the rest is other free space. With 30 of
        // 100 GB free afterwards, 70 columns are used, and 10 of the other 30 show the 10 GB
        // freed.
        FreeSpaceBar::Columns expected;
    };
    // 100 columns at 648.5 points.
    const Case cases[] = {
        {10 * GB, 30 * GB, 100 * GB, 648.5, {100, 70, 10}},
        {1, 30 * GB, 100 * GB, 648.5, {100, 70, 1}}, // a tiny gain still lights one column
        {1, 0, 100 * GB, 648.5, {100, 100, 0}},      // unless nothing is free
        {5, 5, 0, 648.5, {100, 0, 100}},             // capacity below 1 counts as 1
        {GB, 50 * GB, 100 * GB, 2, {1, 0, 1}},       // narrower than a cell: one column
    };
    // Freed columns have to fit beside the used ones: with nothing free, all 100 are used and a
    // gain of one byte gets none. With the capacity taken as 1, 5 bytes free exceed the whole, so
    // used stops at 0 and freed at 100.
    for (const Case& c : cases) {
        CleanupReport r;
        r.freed = c.freed;
        r.freeAfter = c.freeAfter;
        r.capacity = c.capacity;
        EXPECT_EQ(FreeSpaceBar::columns(r, c.width), c.expected) << c.freed << " " << c.width;
    }
}
