/*
 * Drives the page of large files against a fixture that supplies the model, the settings and a
 * fake engine. A test first puts scan results into the model, then creates the page over it and
 * reads back the list rows, the headline and the action button. Ordering and row colours are
 * static functions and are checked without a page. Ticks live in the model's selection and not in
 * the page, so tests set them before the page exists and watch the page follow. Removal runs
 * asynchronously, so its test waits for the engine's record before looking at the list.
 */
#include "PageFixture.h"

#include "Spacewren/Design/ChipButton.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/KindTexts.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/ScanStoppedState.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Pages/LargeFilesPage.h"

#include "Wrenbase/Scan/CategoryClassifier.h"

#include <QMenu>

using namespace Spacewren;
using Wrenbase::CleanupCandidate;
using Wrenbase::CleanupKind;
using Wrenbase::Date;
using Wrenbase::RebuildCost;
using Wrenbase::RemovalMode;

namespace {

// Adds to the shared fixture a maker for large files, a page over the fixture's state and a reader
// for the visible order.
class LargeFilesPageTest : public TestSupport::PageFixture {
  protected:
    // Ages count back from the fixture's clock, so 400 days is clock minus 9,600 hours and does
    // not depend on when the test runs. With std::nullopt lastUsed is not set, which the page
    // reads as never opened.
    CleanupCandidate large(const std::string& relative, std::int64_t bytes,
                           std::optional<int> daysAgo) const {
        CleanupCandidate made = file(relative, bytes, CleanupKind::largeFiles, RebuildCost::irreversible);
        if (daysAgo) {
            made.lastUsed = clock - std::chrono::hours(24 * *daysAgo);
        }
        return made;
    }

    // Call it after the scan state is in place, as the tests here do: they check the page straight
    // after it is made.
    std::unique_ptr<LargeFilesPage> page() { return pageOver<LargeFilesPage>(); }

    // The ids of the list view's rows, top to bottom.
    static std::vector<std::string> shownIDs(LargeFilesPage& page) {
        std::vector<std::string> result;
        CandidateListModel& rows = page.list()->listModel();
        for (int i = 0; i < rows.rowCount(); ++i) {
            // The index stays below rowCount(), so there is a candidate behind each pointer that
            // is dereferenced.
            result.push_back(rows.candidate(i)->id);
        }
        return result;
    }
};

TEST_F(LargeFilesPageTest, OrdersBySizeOrByLastUseStably) {
    const auto neverA = large("Movies/never-a.mov", 100, std::nullopt);
    const auto old = large("Movies/old.mov", 300, 400);
    const auto recent = large("Movies/recent.mov", 300, 90);
    const auto neverB = large("Movies/never-b.mov", 900, std::nullopt);
    const auto oldTwin = large("Movies/old-twin.mov", 50, 400);
    // The input holds a tie for each order: old and recent both have 300 bytes, old and oldTwin
    // were both used 400 days ago, and two files were never opened. Tied files must keep their
    // order from this list.
    const CandidateList files = {neverA, old, recent, neverB, oldTwin};
    struct Case {
        LargeFilesPage::Order order;
        std::vector<std::string> expected;
    };
    // By size it runs 900, 300, 300, 100, 50. By last use the never opened files lead, then the
    // longest unused: neverA stays ahead of neverB although it is smaller, because size does not
    // break the tie.
    const std::vector<Case> cases = {
        {LargeFilesPage::Order::size, {neverB.id, old.id, recent.id, neverA.id, oldTwin.id}},
        {LargeFilesPage::Order::lastUsed, {neverA.id, neverB.id, old.id, oldTwin.id, recent.id}},
    };
    for (const Case& c : cases) {
        const auto ordered = LargeFilesPage::orderedFiles(files, 42, c.order);
        EXPECT_EQ(ids(ordered.files), c.expected);
        EXPECT_EQ(ordered.maxBytes, 900); // the largest of the whole list in both orders
        // The key comes back unchanged together with the order, so a stored result can be matched
        // to the list and the order it was made for.
        EXPECT_EQ(ordered.key, 42u);
        EXPECT_EQ(ordered.order, c.order);
    }
    // An empty list has no largest file; the maximum is then 0 and not an error.
    EXPECT_EQ(LargeFilesPage::orderedFiles({}, 0, LargeFilesPage::Order::size).maxBytes, 0);
}

TEST_F(LargeFilesPageTest, RowColoursFollowTheCategoryOfTheFolder) {
    // Folders are judged relative to this home path, which is why the files are created below the
    // same one.
    const Wrenbase::CategoryClassifier classifier(home.path());
    const auto movie = large("Movies/a.mov", 1, 1);
    const auto document = large("Documents/b.pdf", 1, 1);
    const auto download = large("Downloads/c.zip", 1, 1);
    const auto music = large("Music/d.aiff", 1, 1);
    // Built directly with an absolute path, as large() takes paths relative to the home folder.
    const CleanupCandidate outside("/opt/elsewhere/e.bin", 1, CleanupKind::largeFiles,
                                   RebuildCost::irreversible);
    // The result maps ids to colours. A file in no known folder still needs an entry, since at()
    // throws on a missing id; here it gets the same colour as the movie.
    const auto tints = LargeFilesPage::categoryTints({movie, document, download, music, outside}, classifier);
    EXPECT_EQ(tints.at(movie.id), 0x9B6BF2u);
    EXPECT_EQ(tints.at(document.id), 0x33D6E0u);
    EXPECT_EQ(tints.at(download.id), 0x33D6E0u);
    EXPECT_EQ(tints.at(music.id), 0xE9C941u);
    EXPECT_EQ(tints.at(outside.id), 0x9B6BF2u);
}

TEST_F(LargeFilesPageTest, States) {
    // A headline of std::nullopt means that the page shows none, which differs from the "0 KB" of
    // a finished scan that found nothing.
    struct Case {
        const char* name;
        bool hasScanned;
        bool isScanning;
        CandidateList items;
        LargeFilesPage::Content content;
        std::optional<QString> headline;
        bool detail;
    };
    const auto movie = large("Movies/a.mov", 2'000'000'000, 100);
    const std::vector<Case> cases = {
        {"no scan", false, false, {}, LargeFilesPage::Content::stopped, std::nullopt, false},
        {"scanning", false, true, {}, LargeFilesPage::Content::scanning, QStringLiteral("Measuring…"), false},
        {"found nothing", true, false, {}, LargeFilesPage::Content::empty, QStringLiteral("0 KB"), false},
        {"found", true, false, {movie}, LargeFilesPage::Content::list, QStringLiteral("2.0 GB"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scanState(c.items, c.hasScanned, c.isScanning);
        auto shown = page();
        EXPECT_EQ(shown->content(), c.content);
        EXPECT_EQ(headlineOf(*shown->scaffold()), c.headline);
        EXPECT_EQ(detailOf(*shown->scaffold()).has_value(), c.detail);
        EXPECT_EQ(shown->actionButton()->text(), QStringLiteral("Move to Trash"));
        // Holds for the list state as well: a file was found but none is ticked, so there is
        // nothing to act on.
        EXPECT_FALSE(shown->actionButton()->isEnabled());
        if (c.content == LargeFilesPage::Content::stopped) {
            EXPECT_NE(qobject_cast<ScanStoppedState*>(shown->contentView()), nullptr);
        } else if (c.content != LargeFilesPage::Content::list) {
            EXPECT_NE(qobject_cast<SectionEmptyState*>(shown->contentView()), nullptr);
        }
    }
}

TEST_F(LargeFilesPageTest, TicksNothingItselfAndTitlesByMode) {
    const auto big = large("Movies/big.mov", 2'000'000'000, 100);
    const auto mid = large("Documents/mid.iso", 500'000'000, std::nullopt);
    const auto small = large("Downloads/small.zip", 100'000'000, 30);
    scanned({small, big, mid});
    model->setSelection({"/gone/file"}); // an id of a file no longer listed counts for nothing
    auto shown = page();
    // Opening the page neither ticks files nor clears the stale id. It stays in the selection but
    // is left out of the count and the sum.
    EXPECT_EQ(model->selection(), (IdentifierSet{"/gone/file"}));
    EXPECT_EQ(shown->scaffold()->detailLabel()->text(), QStringLiteral("3 files · nothing selected"));
    EXPECT_EQ(shownIDs(*shown), (std::vector<std::string>{big.id, mid.id, small.id}));

    // Two ways to tick a file must end in the same selection: a click on row 0, the 2.0 GB file,
    // and the page's own toggle for the 0.5 GB one. Together they make the 2.5 GB in the texts.
    shown->list()->clickRow(0);
    shown->toggle(mid.id);
    EXPECT_EQ(shown->scaffold()->detailLabel()->text(), QStringLiteral("3 files · 2.5 GB selected"));
    EXPECT_EQ(shown->actionButton()->text(), QStringLiteral("Move 2.5 GB to Trash"));
    EXPECT_TRUE(shown->actionButton()->isEnabled());
    // Changes the setting while the page is open: the button must be retitled at once, with the
    // ticks and their sum kept.
    settings->setCleaningMode(CleaningMode::full);
    EXPECT_EQ(shown->actionButton()->text(), QStringLiteral("Delete 2.5 GB"));

    // Every row says when the file was last used.
    CandidateListModel& rows = shown->list()->listModel();
    EXPECT_EQ(rows.detail(*rows.candidate(1)), QStringLiteral("Never opened"));
    EXPECT_EQ(rows.color(*rows.candidate(0)), hexColor(0x9B6BF2));
}

TEST_F(LargeFilesPageTest, OrderChipsResortTheListAndCacheIt) {
    const auto big = large("Movies/big.mov", 2'000, 10);
    const auto never = large("Movies/never.mov", 1'000, std::nullopt);
    scanned({never, big});
    auto shown = page();
    EXPECT_EQ(shown->order(), LargeFilesPage::Order::size);
    EXPECT_TRUE(shown->orderChip(LargeFilesPage::Order::size)->isOn());
    EXPECT_EQ(shownIDs(*shown), (std::vector<std::string>{big.id, never.id}));
    shown->orderChip(LargeFilesPage::Order::lastUsed)->click();
    EXPECT_EQ(shown->order(), LargeFilesPage::Order::lastUsed);
    EXPECT_TRUE(shown->orderChip(LargeFilesPage::Order::lastUsed)->isOn());
    EXPECT_FALSE(shown->orderChip(LargeFilesPage::Order::size)->isOn());
    // The page keeps its last ordered result. After the chip is pressed that result must carry the
    // new order, or the list would go on showing the old one.
    ASSERT_TRUE(shown->ordered().has_value());
    EXPECT_EQ(shown->ordered()->order, LargeFilesPage::Order::lastUsed);
    EXPECT_EQ(shownIDs(*shown), (std::vector<std::string>{never.id, big.id}));
    // Pressing the chip that is on changes nothing.
    shown->orderChip(LargeFilesPage::Order::lastUsed)->click();
    EXPECT_EQ(shownIDs(*shown), (std::vector<std::string>{never.id, big.id}));
}

TEST_F(LargeFilesPageTest, RemovesTheTickedFilesToTheTrashAndKeeps) {
    const auto big = large("Movies/big.mov", 2'000, 10);
    const auto other = large("Movies/other.mov", 1'000, 10);
    const auto keep = large("Movies/keep.mov", 500, 10);
    scanned({big, other, keep});
    // Ticks one of three files before the page opens, so the engine's record can show that the
    // unticked ones were left alone.
    model->setSelection({big.id});
    auto shown = page();
    shown->show();
    shown->actionButton()->click();
    // Both conditions are needed: the model is also idle before the removal starts, so waiting for
    // idleness alone could end too early. The recorded call proves that it did start.
    ASSERT_TRUE(waitFor([&] { return !model->isWorking() && !engine.removeOp.calls.empty(); }));
    settle();
    ASSERT_EQ(engine.removeOp.calls.size(), 1u);
    // The recorded call is a tuple: the files first, then the removal mode. Exactly one call with
    // one file shows that nothing was sent twice.
    EXPECT_EQ(ids(std::get<0>(engine.removeOp.calls[0])), (std::vector<std::string>{big.id}));
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), RemovalMode::trash);
    EXPECT_EQ(shownIDs(*shown), (std::vector<std::string>{other.id, keep.id}));
    EXPECT_TRUE(model->selection().empty());

    // With the removed file gone, row 1 is the 500 byte file; before the removal it was row 2.
    auto menu = shown->list()->contextMenu(1);
    ASSERT_NE(menu, nullptr);
    // The last action of the menu keeps the file: its row leaves the list, and its full path is
    // stored in the settings without going through the engine.
    menu->actions().back()->trigger();
    EXPECT_EQ(shownIDs(*shown), (std::vector<std::string>{other.id}));
    EXPECT_EQ(settings->keepPaths(), (std::vector<std::string>{keep.url.string()}));
}

TEST_F(LargeFilesPageTest, Screenshot) {
    // The sizes are given out of order and one file was never opened, so the picture covers
    // sorting and both kinds of last-use text.
    scanned({large("Movies/Holiday 2019.mov", 4'200'000'000, 700),
             large("Documents/old-backup.zip", 1'800'000'000, std::nullopt),
             large("Downloads/ubuntu.iso", 3'100'000'000, 200),
             large("Music/session.aiff", 900'000'000, 95)});
    auto shown = page();
    shown->show();
    // Lets pending layout and painting finish first, so that the picture shows the page in its
    // final state.
    settle();
    EXPECT_FALSE(screenshot(*shown, QStringLiteral("large-files-page")).isEmpty());
}

} // namespace
