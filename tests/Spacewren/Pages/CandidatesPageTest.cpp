#include "PageFixture.h"

#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/ScanStoppedState.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Pages/CandidatesPage.h"

#include <QMenu>

#include <map>
#include <set>

using namespace Spacewren;
using Wrenbase::CleanupCandidate;
using Wrenbase::CleanupKind;
using Wrenbase::RebuildCost;
using Wrenbase::RemovalMode;

namespace {

class CandidatesPageTest : public TestSupport::PageFixture {
  protected:
    std::unique_ptr<CandidatesPage> page(AppSection section = AppSection::junk) {
        return pageOver<CandidatesPage>(section);
    }

    static std::optional<QString> headlineOf(const CandidatesPage& page) {
        return PageFixture::headlineOf(*page.scaffold());
    }
    static std::optional<QString> detailOf(const CandidatesPage& page) {
        return PageFixture::detailOf(*page.scaffold());
    }

    // Two groups longer than a slice: 2,500 caches, then 1,200 logs. Returns the caches' ids.
    IdentifierSet twoLongGroups(CandidateList& found) {
        IdentifierSet caches;
        for (int i = 0; i < 2'500; ++i) {
            found.push_back(file("Library/Caches/c" + std::to_string(i), 1'000 + i, CleanupKind::appCaches));
            caches.insert(found.back().id);
        }
        for (int i = 0; i < 1'200; ++i) {
            found.push_back(file("Library/Logs/l" + std::to_string(i), 5'000 + i, CleanupKind::logs));
        }
        return caches;
    }
};

// The selection summary and the main button's title, as values, over both cleaning modes.
TEST_F(CandidatesPageTest, SnapshotAndActionTitle) {
    const CleanupCandidate cache = file("Library/Caches/a", 1'000'000'000, CleanupKind::appCaches);
    const CleanupCandidate temp = file("tmp/b", 2'000'000'000, CleanupKind::tempFiles);
    const CleanupCandidate installer =
        file("Downloads/c.dmg", 500'000'000, CleanupKind::installers, RebuildCost::redownload);
    // Junk that only its owner can recreate never skips the Trash in the safe mode.
    const CleanupCandidate worktree =
        file("Code/wt", 300'000'000, CleanupKind::developerJunk, RebuildCost::recreatable);
    const CandidateList items = {cache, temp, installer, worktree};

    struct Case {
        const char* name;
        std::set<std::string> selected;
        CleaningMode mode;
        QString title;
        bool deletes;
        bool mixed;
        std::int64_t deletedBytes;
        QString note;
    };
    const QString trashNote = QStringLiteral("Everything goes to the Trash, so you can put it back.");
    const QString mixedNote = QStringLiteral(
        "Caches, logs and build files are deleted right away; everything else goes to the Trash.");
    const QString fullNote =
        QStringLiteral("Full mode: everything is deleted right away, without the Trash.");
    const QString deleteNote = QStringLiteral(
        "These rebuild on their own, so they are deleted right away and the space comes back at once.");
    const std::vector<Case> cases = {
        {"nothing ticked",
         {},
         CleaningMode::safe,
         QStringLiteral("Move to Trash"),
         false,
         false,
         0,
         trashNote},
        {"nothing ticked, full",
         {},
         CleaningMode::full,
         QStringLiteral("Move to Trash"),
         false,
         false,
         0,
         fullNote},
        {"cache and temp",
         {cache.id, temp.id},
         CleaningMode::safe,
         QStringLiteral("Remove 3.0 GB (1.0 GB deleted for good)"),
         false,
         true,
         1'000'000'000,
         mixedNote},
        {"cache only",
         {cache.id},
         CleaningMode::safe,
         QStringLiteral("Delete 1.0 GB"),
         true,
         false,
         1'000'000'000,
         deleteNote},
        {"installer only",
         {installer.id},
         CleaningMode::safe,
         QStringLiteral("Move 500 MB to Trash"),
         false,
         false,
         0,
         trashNote},
        {"recreatable junk",
         {worktree.id},
         CleaningMode::safe,
         QStringLiteral("Move 300 MB to Trash"),
         false,
         false,
         0,
         trashNote},
        {"full mode",
         {installer.id, temp.id},
         CleaningMode::full,
         QStringLiteral("Delete 2.5 GB"),
         true,
         false,
         2'500'000'000,
         fullNote},
        {"an id of no listed item",
         {"/elsewhere/x"},
         CleaningMode::safe,
         QStringLiteral("Move to Trash"),
         false,
         false,
         0,
         trashNote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = CandidatesPage::makeSnapshot(items, c.selected, c.mode);
        EXPECT_EQ(snapshot.actionTitle(), c.title);
        EXPECT_EQ(snapshot.deletes, c.deletes);
        EXPECT_EQ(snapshot.mixedDelete, c.mixed);
        EXPECT_EQ(snapshot.deletedBytes, c.deletedBytes);
        EXPECT_EQ(snapshot.totalBytes, 3'800'000'000);
        EXPECT_EQ(CandidatesPage::barNote(AppSection::junk, snapshot, c.mode), c.note);
        // The leftovers page always says what leftovers are.
        EXPECT_EQ(CandidatesPage::barNote(AppSection::leftovers, snapshot, c.mode),
                  QStringLiteral(
                      "These belong to apps you removed. Check them: some apps keep settings you may want."));
    }
    // The ticked items keep the list's order.
    const auto snapshot = CandidatesPage::makeSnapshot(items, {worktree.id, cache.id}, CleaningMode::safe);
    EXPECT_EQ(ids(snapshot.selection), (std::vector<std::string>{cache.id, worktree.id}));
    EXPECT_EQ(snapshot.selectedBytes, 1'300'000'000);
}

TEST_F(CandidatesPageTest, GroupsFollowKindOrderAndSortBySizeStably) {
    const CleanupCandidate log = file("Library/Logs/l", 10, CleanupKind::logs);
    const CleanupCandidate small = file("Library/Caches/s", 5, CleanupKind::appCaches);
    const CleanupCandidate tieA = file("Library/Caches/a", 20, CleanupKind::appCaches);
    const CleanupCandidate tieB = file("Library/Caches/b", 20, CleanupKind::appCaches);
    const CleanupCandidate temp = file("tmp/t", 999, CleanupKind::tempFiles);
    const CandidateList items{log, small, tieB, temp, tieA};
    const auto groups = CandidatesPage::makeGroups(items);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, CleanupKind::appCaches);
    EXPECT_EQ(ids(groups[0].second), (std::vector<std::string>{tieB.id, tieA.id, small.id}));
    EXPECT_EQ(groups[1].first, CleanupKind::logs);
    EXPECT_EQ(groups[2].first, CleanupKind::tempFiles);
    EXPECT_TRUE(CandidatesPage::makeGroups({}).empty());
    // The key follows ids and sizes in order.
    EXPECT_NE(CandidatesPage::groupsKey({log, small}), CandidatesPage::groupsKey({small, log}));
    CleanupCandidate grown = log;
    grown.bytes = 11;
    EXPECT_NE(CandidatesPage::groupsKey({log}), CandidatesPage::groupsKey({grown}));
}

// The content, headline and detail before, during and after a scan.
TEST_F(CandidatesPageTest, States) {
    const CleanupCandidate cache = file("Library/Caches/a", 1'000'000'000, CleanupKind::appCaches);
    struct Case {
        const char* name;
        bool hasScanned;
        bool isScanning;
        CandidateList items;
        CandidatesPage::Content content;
        std::optional<QString> headline;
        std::optional<QString> detail;
    };
    const std::vector<Case> cases = {
        {"no scan", false, false, {}, CandidatesPage::Content::stopped, std::nullopt, std::nullopt},
        {"scanning",
         false,
         true,
         {},
         CandidatesPage::Content::scanning,
         QStringLiteral("Measuring…"),
         std::nullopt},
        {"found nothing",
         true,
         false,
         {},
         CandidatesPage::Content::empty,
         QStringLiteral("Nothing found"),
         std::nullopt},
        {"found",
         true,
         false,
         {cache},
         CandidatesPage::Content::list,
         QStringLiteral("1.0 GB"),
         QStringLiteral("1 item · nothing selected")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scanState(c.items, c.hasScanned, c.isScanning);
        auto shown = page();
        EXPECT_EQ(shown->content(), c.content);
        EXPECT_EQ(headlineOf(*shown), c.headline);
        EXPECT_EQ(detailOf(*shown).has_value(), c.detail.has_value());
        EXPECT_FALSE(shown->actionButton()->isEnabled());
        EXPECT_EQ(shown->actionButton()->text(), QStringLiteral("Move to Trash"));
        switch (c.content) {
        case CandidatesPage::Content::stopped:
            EXPECT_NE(qobject_cast<ScanStoppedState*>(shown->contentView()), nullptr);
            break;
        case CandidatesPage::Content::scanning:
        case CandidatesPage::Content::empty:
            EXPECT_NE(qobject_cast<SectionEmptyState*>(shown->contentView()), nullptr);
            break;
        case CandidatesPage::Content::list:
            EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->isSettling(); }, 30'000));
            EXPECT_EQ(shown->list()->listModel().rowCount(), 2); // header and row
            break;
        }
    }
    // The page follows the model: a scan starting clears the list and shows the scanning state.
    scanned({cache});
    auto shown = page();
    model->setCandidates({});
    model->setHasScanned(false);
    model->setIsScanning(true);
    EXPECT_EQ(shown->content(), CandidatesPage::Content::scanning);
    // The stopped state's Rescan starts a scan.
    model->setIsScanning(false);
    auto* stopped = qobject_cast<ScanStoppedState*>(shown->contentView());
    ASSERT_NE(stopped, nullptr);
    stopped->rescanButton()->click();
    EXPECT_TRUE(model->isScanning());
}

TEST_F(CandidatesPageTest, PreselectedItemsAreTickedOnlyOnTheirFirstShowing) {
    const CleanupCandidate cache =
        file("Library/Caches/a", 100, CleanupKind::appCaches, RebuildCost::automatic, true);
    const CleanupCandidate log = file("Library/Logs/b", 50, CleanupKind::logs);
    const CleanupCandidate installer =
        file("Downloads/c.pkg", 70, CleanupKind::installers, RebuildCost::redownload, true);
    scanned({cache, log, installer});

    auto shown = page(AppSection::junk);
    EXPECT_EQ(model->selection(), (IdentifierSet{cache.id}));
    // The installers page was never shown: its preselected item is not ticked.
    EXPECT_FALSE(model->selection().contains(installer.id));
    EXPECT_EQ(model->seededSelection(), (IdentifierSet{cache.id, log.id}));
    EXPECT_EQ(detailOf(*shown), QStringLiteral("2 items · 1 KB selected"));

    shown->toggle(cache.id);
    EXPECT_TRUE(model->selection().empty());
    shown.reset();
    // Shown again, and after a rescan that finds the same item: still unticked.
    auto again = page(AppSection::junk);
    EXPECT_TRUE(model->selection().empty());
    model->setCandidates({});
    model->setHasScanned(false);
    scanned({cache, log, installer});
    EXPECT_TRUE(model->selection().empty());
}

TEST_F(CandidatesPageTest, GroupCheckBoxTicksAndUnticksTheWholeGroup) {
    const CleanupCandidate a = file("Library/Caches/a", 300, CleanupKind::appCaches);
    const CleanupCandidate b = file("Library/Caches/b", 200, CleanupKind::appCaches);
    const CleanupCandidate log = file("Library/Logs/l", 100, CleanupKind::logs);
    const std::string elsewhere = (home / "Movies/m").string();
    scanned({a, b, log});
    model->setSelection({a.id, elsewhere});
    auto shown = page();
    shown->show();
    CandidateListView* list = shown->list();
    CandidateListModel& rows = list->listModel();
    // The rows are built in slices that fit a frame: on a loaded machine even these few take more than one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isSettling(); }, 30'000));
    ASSERT_EQ(rows.rowCount(), 5); // caches header, a, b, logs header, log
    EXPECT_EQ(rows.groupState(0), CheckBox::State::mixed);
    EXPECT_EQ(rows.groupState(1), CheckBox::State::off);
    // The pinned header of the first group carries the same state and ticks the group.
    ASSERT_NE(list->pinnedCheckBox(), nullptr);
    EXPECT_EQ(list->pinnedCheckBox()->state(), CheckBox::State::mixed);
    list->pinnedCheckBox()->click();
    EXPECT_EQ(model->selection(), (IdentifierSet{a.id, b.id, elsewhere}));
    EXPECT_EQ(list->pinnedCheckBox()->state(), CheckBox::State::on);
    list->clickRow(rows.headerRow(0));
    EXPECT_EQ(model->selection(), (IdentifierSet{elsewhere}));
    // A click on a row ticks that row.
    list->clickRow(4);
    EXPECT_EQ(model->selection(), (IdentifierSet{log.id, elsewhere}));
    EXPECT_EQ(rows.groupState(1), CheckBox::State::on);
    // Ticks of another page change nothing here.
    EXPECT_EQ(shown->actionButton()->text(), QStringLiteral("Delete 1 KB"));
}

// The page's groups point into the model's list: a list stored anew with the same ids and sizes (a refusal
// judged again) is the one the group's check box then reads.
TEST_F(CandidatesPageTest, GroupsFollowAListStoredAnewWithTheSameKey) {
    const CleanupCandidate a = file("Library/Caches/a", 300, CleanupKind::appCaches);
    CleanupCandidate b = file("Library/Caches/b", 200, CleanupKind::appCaches);
    scanned({a, b});
    auto shown = page();
    shown->show();
    const std::size_t key = shown->grouped()->first;
    b.refusal = "kept";
    scanned({a, b});
    ASSERT_EQ(shown->grouped()->first, key);
    CandidateListView* list = shown->list();
    list->clickRow(list->listModel().headerRow(0));
    EXPECT_EQ(model->selection(), (IdentifierSet{a.id}));
}

// Removal goes through the model to the engine with this page's ticked items only.
TEST_F(CandidatesPageTest, RemovesTheTickedItemsThroughTheEngine) {
    engine.removeScript = nullptr; // removals wait for the test
    const CleanupCandidate cache = file("Library/Caches/a", 1'000, CleanupKind::appCaches);
    const CleanupCandidate temp = file("tmp/b", 2'000, CleanupKind::tempFiles);
    const CleanupCandidate kept = file("Library/Caches/k", 500, CleanupKind::appCaches);
    const CleanupCandidate installer = file("Downloads/i.dmg", 9'000, CleanupKind::installers);
    scanned({cache, temp, kept, installer});
    model->setSelection({cache.id, temp.id, installer.id});
    auto shown = page();
    shown->show();
    AccentButton* button = shown->actionButton();
    EXPECT_EQ(button->text(), QStringLiteral("Remove 3 KB (1 KB deleted for good)"));
    button->click();
    ASSERT_TRUE(waitFor([&] { return engine.removeOp.pendingCount() == 1; }));
    EXPECT_TRUE(model->isWorking());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(shown->bar()->dots()->isVisibleTo(shown.get()));
    // Deleted at once first, then the Trash; the installer ticked elsewhere is not part of it.
    EXPECT_EQ(ids(std::get<0>(engine.removeOp.calls[0])), (std::vector<std::string>{cache.id}));
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), RemovalMode::delete_);
    engine.removeOp.finish(Wrenbase::RemovalResult{{cache}, {}, {}, 0, std::nullopt});
    ASSERT_TRUE(
        waitFor([&] { return engine.removeOp.pendingCount() == 1 && engine.removeOp.calls.size() == 2; }));
    EXPECT_EQ(ids(std::get<0>(engine.removeOp.calls[1])), (std::vector<std::string>{temp.id}));
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[1]), RemovalMode::trash);
    engine.removeOp.finish(Wrenbase::RemovalResult{{temp}, {}, {}, 0, std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !model->isWorking(); }));
    settle();

    EXPECT_EQ(ids(shown->items()), (std::vector<std::string>{kept.id}));
    EXPECT_EQ(model->selection(), (IdentifierSet{installer.id}));
    EXPECT_EQ(shown->list()->listModel().rowCount(), 2);
    EXPECT_EQ(button->text(), QStringLiteral("Move to Trash"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(shown->bar()->dots()->isVisibleTo(shown.get()));
}

TEST_F(CandidatesPageTest, AlwaysKeepFromTheRowMenu) {
    const CleanupCandidate a = file("Library/Caches/a", 300, CleanupKind::appCaches);
    const CleanupCandidate b = file("Library/Caches/b", 200, CleanupKind::appCaches);
    scanned({a, b});
    model->setSelection({b.id});
    auto shown = page();
    auto menu = shown->list()->contextMenu(2); // header, a, b
    ASSERT_NE(menu, nullptr);
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Reveal in File Manager"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Always keep"));
    actions[1]->trigger();
    EXPECT_EQ(ids(shown->items()), (std::vector<std::string>{a.id}));
    EXPECT_TRUE(model->selection().empty());
    EXPECT_EQ(settings->keepPaths(), (std::vector<std::string>{b.url.string()}));
    EXPECT_EQ(shown->list()->listModel().rowCount(), 2);
    EXPECT_EQ(shown->list()->contextMenu(0), nullptr); // a header has no menu
}

TEST_F(CandidatesPageTest, Screenshot) {
    scanned({file("Library/Caches/com.example.browser", 2'400'000'000, CleanupKind::appCaches),
             file("Library/Caches/com.example.mail", 800'000'000, CleanupKind::appCaches),
             file("Library/Logs/DiagnosticReports", 90'000'000, CleanupKind::logs),
             file("tmp/render-cache", 300'000'000, CleanupKind::tempFiles, RebuildCost::automatic, true)});
    auto shown = page();
    shown->show();
    settle();
    EXPECT_FALSE(screenshot(*shown, QStringLiteral("candidates-page")).isEmpty());
}

TEST_F(CandidatesPageTest, ALongListShowsItsFirstRowsAtOnceAndTheRestInOrderOverTheNextTurns) {
    // Every cache ticked, so the caches' box must end up on.
    CandidateList found;
    const IdentifierSet ticked = twoLongGroups(found);
    scanned(found);
    model->setSelection(ticked);
    auto shown = page();
    shown->show();
    CandidateListModel& rows = shown->list()->listModel();
    const int all = 2 + 2'500 + 1'200;
    // The list is grouped over the first turns; its first rows then come before the rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.rowCount() > 0; }, 30'000));
    EXPECT_LT(rows.rowCount(), all);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.rowCount() == all && !shown->isSettling(); }, 30'000));

    // Each group whole and largest first, the logs' header right after the last cache.
    EXPECT_EQ(rows.headerRow(0), 0);
    EXPECT_EQ(rows.headerRow(1), 1 + 2'500);
    std::set<std::string> seen;
    for (int row = 0; row < all; ++row) {
        const CleanupCandidate* candidate = rows.candidate(row);
        if (row == rows.headerRow(0) || row == rows.headerRow(1)) {
            EXPECT_EQ(candidate, nullptr) << row;
            continue;
        }
        ASSERT_NE(candidate, nullptr) << row;
        const bool cache = row < rows.headerRow(1);
        EXPECT_EQ(candidate->kind, cache ? CleanupKind::appCaches : CleanupKind::logs) << row;
        const CleanupCandidate* next = rows.candidate(row + 1);
        if (next != nullptr && next->kind == candidate->kind) {
            EXPECT_GT(candidate->bytes, next->bytes) << row;
        }
        seen.insert(candidate->id);
    }
    EXPECT_EQ(seen.size(), found.size());
    EXPECT_EQ(rows.groupState(0), CheckBox::State::on);
    EXPECT_EQ(rows.groupState(1), CheckBox::State::off);
}

// A group's box clicked while its rows still come in slices ticks every member of the group, listed or not,
// and nothing of the other group; the removal then takes exactly those.
TEST_F(CandidatesPageTest, SelectAllWhileTheRowsStillComeTicksExactlyTheGroup) {
    engine.removeScript = nullptr; // removals wait for the test
    CandidateList found;
    const IdentifierSet caches = twoLongGroups(found);
    const std::string elsewhere = (home / "Movies/m").string();
    scanned(found);
    model->setSelection({elsewhere});
    auto shown = page();
    shown->show();
    CandidateListView* list = shown->list();
    CandidateListModel& rows = list->listModel();
    const int all = 2 + 2'500 + 1'200;
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.rowCount() > 0; }, 30'000));
    ASSERT_LT(rows.rowCount(), all);
    list->clickRow(rows.headerRow(0));
    IdentifierSet ticked = caches;
    ticked.insert(elsewhere);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.rowCount() == all && !shown->isSettling(); }, 30'000));
    EXPECT_EQ(model->selection(), ticked);
    EXPECT_EQ(rows.groupState(0), CheckBox::State::on);
    EXPECT_EQ(rows.groupState(1), CheckBox::State::off);

    // The removal goes in chunks: each is taken as asked for, until the model is done.
    shown->actionButton()->click();
    std::vector<std::string> removed;
    for (std::size_t call = 0; call < caches.size(); ++call) {
        ASSERT_TRUE(waitFor([&] { return engine.removeOp.pendingCount() == 1 || !model->isWorking(); }));
        if (!model->isWorking()) {
            break;
        }
        const auto chunk = std::get<0>(engine.removeOp.calls[call]);
        for (const std::string& id : ids(chunk)) {
            removed.push_back(id);
        }
        engine.removeOp.finish(Wrenbase::RemovalResult{chunk, {}, {}, 0, std::nullopt});
        ASSERT_TRUE(waitFor([&] { return engine.removeOp.calls.size() > call + 1 || !model->isWorking(); }));
    }
    EXPECT_EQ(removed.size(), caches.size());
    EXPECT_EQ(IdentifierSet(removed.begin(), removed.end()), caches);
    settle();
}

} // namespace

namespace {

// A list far longer than a frame's work: `count` caches, every tenth refused, all preselected.
CandidateList longList(const std::filesystem::path& home, int count) {
    CandidateList found;
    found.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        found.emplace_back(home / ("Library/Caches/c" + std::to_string(i)), 1'000 + i, CleanupKind::appCaches,
                           RebuildCost::automatic, std::nullopt, std::nullopt, true);
        if (i % 10 == 0) {
            found.back().refusal = "kept";
            found.back().preselected = false;
        }
    }
    return found;
}

IdentifierSet tickable(const CandidateList& found) {
    IdentifierSet ids;
    for (const CleanupCandidate& candidate : found) {
        if (!candidate.refusal) {
            ids.insert(candidate.id);
        }
    }
    return ids;
}

} // namespace

// A page of a long list is built over several turns: once it settles, every row is listed, the preselected
// items are ticked, and its figures and button say so.
TEST_F(CandidatesPageTest, ALongPageBuiltInSlicesEndsWithEveryRowAndItsTicks) {
    const CandidateList found = longList(home.path(), 30'000);
    scanned(found);
    auto shown = page();
    shown->show();
    CandidateListModel& rows = shown->list()->listModel();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rows.rowCount() == 1 + 30'000 && !shown->isSettling(); }, 60'000));
    EXPECT_EQ(model->selection(), tickable(found));
    EXPECT_EQ(shown->snapshot().selection.size(), 27'000u);
    EXPECT_EQ(rows.groupState(0), CheckBox::State::on);
    ASSERT_TRUE(detailOf(*shown).has_value());
    EXPECT_TRUE(detailOf(*shown)->startsWith(QStringLiteral("30000 items · ")))
        << detailOf(*shown)->toStdString();
    EXPECT_TRUE(detailOf(*shown)->endsWith(QStringLiteral(" selected")));
    EXPECT_TRUE(shown->actionButton()->isEnabled());
}

// Select-all on a long group goes in slices: once the page settles, every item that can go is ticked and
// nothing else; a second click unticks them all.
TEST_F(CandidatesPageTest, SelectAllOnALongGroupInSlicesTicksEveryItemThenNone) {
    CandidateList found = longList(home.path(), 30'000);
    for (CleanupCandidate& candidate : found) {
        candidate.preselected = false;
    }
    const std::string elsewhere = (home / "Movies/m").string();
    scanned(found);
    model->setSelection({elsewhere});
    auto shown = page();
    shown->show();
    CandidateListView* list = shown->list();
    CandidateListModel& rows = list->listModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isSettling(); }, 60'000));

    list->clickRow(rows.headerRow(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isSettling(); }, 60'000));
    IdentifierSet all = tickable(found);
    all.insert(elsewhere);
    EXPECT_EQ(model->selection(), all);
    EXPECT_EQ(shown->snapshot().selection.size(), 27'000u);
    EXPECT_EQ(rows.groupState(0), CheckBox::State::on);

    list->clickRow(rows.headerRow(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isSettling(); }, 60'000));
    EXPECT_EQ(model->selection(), (IdentifierSet{elsewhere}));
    EXPECT_TRUE(shown->snapshot().selection.empty());
    EXPECT_EQ(rows.groupState(0), CheckBox::State::off);
    EXPECT_FALSE(shown->actionButton()->isEnabled());
}

// An item every removal would refuse is listed with its reason, never ticked and not counted.
TEST_F(CandidatesPageTest, RefusedItemsAreListedButNeitherTickedNorCounted) {
    const CleanupCandidate a = file(".cache/a", 300'000, CleanupKind::appCaches);
    CleanupCandidate tool = file(".cache/ms-playwright", 1'000'000, CleanupKind::appCaches);
    tool.refusal = "denylisted";
    CleanupCandidate kept = file(".cache/kept", 2'000'000, CleanupKind::appCaches);
    kept.refusal = "kept";
    scanned({a, tool, kept});
    EXPECT_EQ(model->groupedBytes().at(AppSection::junk), 300'000);
    auto shown = page();
    shown->show();
    EXPECT_EQ(headlineOf(*shown), QStringLiteral("300 KB"));
    CandidateListView* list = shown->list();
    CandidateListModel& rows = list->listModel();
    ASSERT_EQ(rows.rowCount(), 4); // header, kept, tool, a (largest first)
    EXPECT_EQ(rows.groups().front().bytes, 300'000);
    EXPECT_EQ(rows.detail(kept), QStringLiteral("In your Always keep list"));
    EXPECT_EQ(rows.detail(tool), QStringLiteral("Protected"));
    EXPECT_EQ(rows.detail(a), std::nullopt);
    // A click on a refused row changes nothing; the group's box ticks what can go.
    list->clickRow(2);
    EXPECT_TRUE(model->selection().empty());
    list->clickRow(rows.headerRow(0));
    EXPECT_EQ(model->selection(), (IdentifierSet{a.id}));
    EXPECT_EQ(rows.groupState(0), CheckBox::State::on);
    list->clickRow(rows.headerRow(0));
    EXPECT_TRUE(model->selection().empty());
}

// An item of a folder a variable moved says so on its row, starts unticked and, once ticked, is moved to the
// Trash in either mode.
TEST_F(CandidatesPageTest, AMovedFoldersItemSaysSoAndGoesToTheTrash) {
    const CleanupCandidate cache =
        file(".cache/a", 300'000, CleanupKind::appCaches, RebuildCost::automatic, true);
    CleanupCandidate moved = file("Projects/thesis", 2'000'000, CleanupKind::appCaches);
    moved.movedBy = "XDG_CACHE_HOME";
    CleanupCandidate movedLog = file("Projects/server.log", 1'000, CleanupKind::logs);
    movedLog.movedBy = "XDG_STATE_HOME";
    scanned({cache, moved, movedLog});
    auto shown = page();
    shown->show();
    CandidateListView* list = shown->list();
    CandidateListModel& rows = list->listModel();
    EXPECT_EQ(rows.detail(moved), QStringLiteral("In the folder $XDG_CACHE_HOME names · goes to the Trash"));
    EXPECT_EQ(rows.detail(cache), std::nullopt);
    EXPECT_EQ(model->selection(), (IdentifierSet{cache.id}));
    // Every item the group's box ticks is ticked: the box is on, not mixed, as its click unticks the group.
    EXPECT_EQ(rows.groupState(0), CheckBox::State::on);
    EXPECT_TRUE(rows.groupBoxEnabled(0));
    // A group made only of such items has a box that cannot tick anything: it is off and dimmed, until a
    // row is ticked by its own box; then the group's box unticks it.
    EXPECT_EQ(rows.groupState(1), CheckBox::State::off);
    EXPECT_FALSE(rows.groupBoxEnabled(1));
    list->clickRow(rows.headerRow(1));
    EXPECT_EQ(model->selection(), (IdentifierSet{cache.id}));
    list->clickRow(rows.headerRow(1) + 1);
    EXPECT_EQ(model->selection(), (IdentifierSet{cache.id, movedLog.id}));
    EXPECT_EQ(rows.groupState(1), CheckBox::State::on);
    EXPECT_TRUE(rows.groupBoxEnabled(1));
    list->clickRow(rows.headerRow(1));
    EXPECT_EQ(model->selection(), (IdentifierSet{cache.id}));
    // The group's box neither ticks it nor leaves it ticked; the row's own box does.
    list->clickRow(rows.headerRow(0));
    EXPECT_TRUE(model->selection().empty());
    list->clickRow(rows.headerRow(0));
    EXPECT_EQ(model->selection(), (IdentifierSet{cache.id}));
    list->clickRow(1);
    EXPECT_EQ(model->selection(), (IdentifierSet{cache.id, moved.id}));
    list->clickRow(rows.headerRow(0));
    EXPECT_TRUE(model->selection().empty());
    // The note under the list says what the selection does, in either mode: the moved folder's item goes to
    // the Trash though its kind is deleted at once; alone, everything goes there.
    const std::map<CleaningMode, QString> notes = {
        {CleaningMode::safe,
         "Caches, logs and build files are deleted, except in moved folders; the rest goes to the Trash."},
        {CleaningMode::full,
         "Full mode: everything is deleted right away, except in moved folders: that goes to the Trash."}};
    for (CleaningMode mode : {CleaningMode::safe, CleaningMode::full}) {
        SCOPED_TRACE(mode == CleaningMode::full ? "full" : "safe");
        const auto snapshot = CandidatesPage::makeSnapshot({cache, moved}, {cache.id, moved.id}, mode);
        EXPECT_TRUE(snapshot.mixedDelete);
        EXPECT_EQ(snapshot.deletedBytes, 300'000);
        EXPECT_EQ(CandidatesPage::barNote(AppSection::junk, snapshot, mode), notes.at(mode));
        const auto onlyMoved = CandidatesPage::makeSnapshot({cache, moved}, {moved.id}, mode);
        EXPECT_EQ(onlyMoved.actionTitle(), QStringLiteral("Move 2 MB to Trash"));
        EXPECT_EQ(CandidatesPage::barNote(AppSection::junk, onlyMoved, mode),
                  QStringLiteral("Everything goes to the Trash, so you can put it back."));
    }
}
