// What a screen reader hears of the painted rows: each row is an item of its own with its title, the rest of
// its line and, where it has a tick, a check box's state and toggle action. Decorations say nothing.
#include "PageFixture.h"
#include "Support/App/ScreenReader.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Pages/CandidatesPage.h"
#include "Spacewren/Pages/FoldersPage.h"
#include "Spacewren/Pages/LargeFilesPage.h"
#include "Spacewren/Services/FolderMap.h"
#include "Spacewren/Services/LiveFolderSource.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace Spacewren;
using Wrenbase::CleanupCandidate;
using Wrenbase::CleanupKind;
using Wrenbase::RebuildCost;

namespace {

// Gives the row tests one way to reach a painted row, by its row number in the list model, and to
// act on it either as a pointer or as assistive technology would. Both routes are meant to end in
// the same model selection, so a test can tick by one and untick by the other.
class RowAccessibility : public TestSupport::PageFixture {
  protected:
    // Goes through the list's own accessible interface, so `index` has to count children just as
    // the list model counts rows, headers included. Returns null when the list has no interface.
    // Qt owns the returned object, so a test must not delete it.
    static QAccessibleInterface* rowOf(QWidget& list, int index) {
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
        return view == nullptr ? nullptr : view->child(index);
    }
    // The list row that shows the candidate `id`; -1 when none does.
    static int rowOfCandidate(CandidateListView& list, const std::string& id) {
        // A row may carry no candidate, so the null test has to come before the id is read.
        for (int i = 0; i < list.listModel().rowCount(); ++i) {
            if (list.listModel().candidate(i) != nullptr && list.listModel().candidate(i)->id == id) {
                return i;
            }
        }
        return -1;
    }
    // The ASSERT macros need a void function and leave only this helper when they fail: the action
    // is then not performed, but the calling test goes on and fails at its next check of the tick.
    // `row` is dereferenced at once, so the caller must rule out null first.
    static void toggle(QAccessibleInterface* row) {
        ASSERT_NE(row->actionInterface(), nullptr);
        // The full list is compared, so a row that offered a second action beside the toggle would
        // fail here too.
        ASSERT_EQ(row->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::toggleAction()});
        row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
    // The System junk page shown over a cache and a log.
    struct JunkPage {
        // Copies of what the model was given, kept so that a test can look rows up by id after the
        // page is built.
        CleanupCandidate cache;
        CleanupCandidate log;
        // Built over the fixture's model. A test holds the struct as a local, so the page is
        // destroyed before the model it reads.
        std::unique_ptr<CandidatesPage> page;
    };
    JunkPage shownJunkPage() {
        // The page stays null here because it can be built only after the scan result is in the
        // model, two steps further down.
        JunkPage shown{file("Library/Caches/com.example/data", 3'000'000, CleanupKind::appCaches),
                       file("Library/Logs/example.log", 1'000'000, CleanupKind::logs), nullptr};
        // The order matters: the model gets its candidates, then the page is built over it and
        // shown, then pending work is let run so that the rows exist when the caller looks for
        // them.
        scanned({shown.cache, shown.log});
        shown.page = pageOver<CandidatesPage>(AppSection::junk);
        shown.page->show();
        settle();
        return shown;
    }
    // Clicks the middle of a row, as a pointer would.
    static void click(CandidateListView& list, int index) {
        // visualRect answers in viewport coordinates, which is why the click goes to the viewport
        // and not to the list itself. The row has to be in the visible part of the list for the
        // click to reach it.
        const QRect rect = list.visualRect(list.listModel().index(index));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }
};

// Every interface under `root` that assistive technology is shown.
void collectShown(QAccessibleInterface* root, QList<QObject*>& objects) {
    // Walks depth first. An invisible child is skipped together with everything below it, so a
    // widget inside a hidden parent is not collected either. `root` itself must not be null and is
    // not added to the list.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr || child->state().invisible) {
            continue;
        }
        objects << child->object();
        collectShown(child, objects);
    }
}

} // namespace

// Follows one row in both directions: a click changes the selection and the row's state must
// follow, then the accessible toggle changes the state and the selection must follow. The same
// interface pointer is kept throughout, so its answers have to come from the current model and not
// from the moment it was fetched.
TEST_F(RowAccessibility, ACandidateRowIsACheckBoxWithItsTitlePlaceSizeAndTick) {
    const CleanupCandidate cache = file("Library/Caches/com.example/data", 3'000'000, CleanupKind::appCaches);
    const CleanupCandidate log = file("Library/Logs/example.log", 1'000'000, CleanupKind::logs);
    scanned({cache, log});
    auto page = pageOver<CandidatesPage>(AppSection::junk);
    page->show();
    settle();
    CandidateListView& list = *page->list();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::List);
    // This equality is what lets the rest of the test use a list model row number as a child
    // index.
    ASSERT_EQ(view->childCount(), list.listModel().rowCount());

    // Headers take up row numbers as well, so the item's row is looked up by id and not assumed.
    const int itemRow = rowOfCandidate(list, cache.id);
    ASSERT_GE(itemRow, 0);
    QAccessibleInterface* row = rowOf(list, itemRow);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::CheckBox);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("data"));
    // The description is checked in pieces, which leaves the order and the separators free.
    // "Rebuilds itself" goes with the automatic rebuild cost that file() uses by default. The file
    // on disk holds a single character; "3 MB" comes from the candidate's own 3'000'000 bytes, in
    // decimal units.
    const QString description = row->text(QAccessible::Description);
    EXPECT_TRUE(description.contains(QStringLiteral("com.example"))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("Rebuilds itself"))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("3 MB"))) << description.toStdString();
    EXPECT_TRUE(row->state().checkable);
    // The candidate was made without preselection, so the row has to start unticked for the click
    // below to tick it.
    EXPECT_FALSE(row->state().checked);
    EXPECT_EQ(row->text(QAccessible::Value), QStringLiteral("unchecked"));
    EXPECT_FALSE(row->rect().isEmpty());

    // A click ticks the row and the reader hears it; the toggle action unticks it again.
    click(list, itemRow);
    EXPECT_TRUE(model->selection().contains(cache.id));
    EXPECT_TRUE(row->state().checked);
    EXPECT_EQ(row->text(QAccessible::Value), QStringLiteral("checked"));
    toggle(row);
    EXPECT_FALSE(model->selection().contains(cache.id));
    EXPECT_FALSE(row->state().checked);

    // The group's header is the group's check box, partly ticked while only some of its rows are.
    const int header = list.listModel().headerRow(list.listModel().row(itemRow).group);
    ASSERT_GE(header, 0);
    QAccessibleInterface* group = rowOf(list, header);
    EXPECT_EQ(group->role(), QAccessible::CheckBox);
    EXPECT_FALSE(group->text(QAccessible::Name).isEmpty());
    // Third change of the same tick: the click set it, the first toggle cleared it, and this one
    // sets it again so that the header has something to reflect.
    toggle(row);
    // Whether the cache shares its group with another item is left to the list. With two items and
    // one ticked the header must be mixed; when the cache is alone, one tick is the whole group
    // and the header must be checked.
    if (list.listModel().groups()[std::size_t(list.listModel().row(itemRow).group)].items.size() > 1) {
        EXPECT_TRUE(group->state().checkStateMixed);
    } else {
        EXPECT_TRUE(group->state().checked);
    }
    // The meter is painted into the row: the row has no parts of its own to read.
    EXPECT_EQ(row->childCount(), 0);
}

// Covers the large files page, where the line tells the last use. The tick is set by a click and
// cleared by the accessible action, and the selection must be empty again at the end.
TEST_F(RowAccessibility, ALargeFileRowReadsItsLastUseAndTick) {
    CleanupCandidate movie =
        file("Movies/holiday.mov", 2'000'000'000, CleanupKind::largeFiles, RebuildCost::irreversible);
    // 73 hours is a little over three days (73 / 24 = 3.04), so the text says 3 days whether the
    // count is cut or rounded, and the time the test itself takes cannot tip it over.
    movie.lastUsed = std::chrono::system_clock::now() - std::chrono::hours(24 * 3 + 1);
    scanned({movie});
    auto page = pageOver<LargeFilesPage>();
    page->show();
    settle();
    // With one large file the item is at row 0, with no header row above it.
    QAccessibleInterface* row = rowOf(*page->list(), 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::CheckBox);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("holiday.mov"));
    EXPECT_TRUE(row->text(QAccessible::Description).contains(QStringLiteral("Used 3 days ago")))
        << row->text(QAccessible::Description).toStdString();
    // 2'000'000'000 bytes in decimal units. Gigabytes carry one decimal here, while the 3 MB of
    // the junk rows has none.
    EXPECT_TRUE(row->text(QAccessible::Description).contains(QStringLiteral("2.0 GB")));
    EXPECT_FALSE(row->state().checked);
    click(*page->list(), 0);
    EXPECT_TRUE(row->state().checked);
    toggle(row);
    EXPECT_FALSE(row->state().checked);
    EXPECT_TRUE(model->selection().empty());
}

// Uses real files and a real folder map, since whether a row opens depends on what is on disk. The
// home folder gets one folder and one file, so that both kinds of row are met in the loop.
TEST_F(RowAccessibility, AFolderRowIsAButtonWhenItOpensAndTextOtherwise) {
    TestSupport::writeFileOfSize(home / "Projects/notes.txt", 40'000);
    TestSupport::writeFileOfSize(home / "movie.mov", 20'000);
    FolderMap map(home.path(), std::make_shared<LiveFolderSource>(), std::nullopt, std::nullopt);
    // The fixture's first model knows no map, so it is replaced by one that does. The new model is
    // fully built before the assignment destroys the old one, and both use the same engine and
    // settings.
    model = std::make_unique<AppModel>(engine, *settings, &map, hooks());
    // The model goes before the map it reads, the page before both.
    struct ModelFirst {
        std::unique_ptr<AppModel>& model;
        // Locals are destroyed in reverse order: the page, then this guard, then the map. The
        // model is a fixture member and would otherwise outlive the local map it points to. The
        // guard also does its work when a failed ASSERT leaves the test early.
        ~ModelFirst() { model.reset(); }
    } modelFirst{model};
    settle();
    FoldersPage page(*model, map);
    page.resize(851, 740);
    page.setAttribute(Qt::WA_DontShowOnScreen, true);
    page.show();
    // Three things must hold together: the map has a sorted result for the current folder, no
    // measuring is under way, and the page has switched to showing rows. Looking at the map alone
    // could let the test read the page before it has caught up. The two minutes are an upper
    // limit; the wait ends as soon as the condition is true.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return map.sorted().contains(FolderMap::pathKey(map.current())) && map.measuring().empty() &&
                   page.body() == FoldersPage::Body::rows;
        },
        120'000));
    settle();
    // The two rows are `Projects` and `movie.mov`; `notes.txt` lies inside the folder and gets no
    // row at this level. It is an ASSERT because rows 0 and 1 are indexed below.
    ASSERT_EQ(page.rows().size(), 2u);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(page.listView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* row = view->child(i);
        // The page's rows and the view's children are expected in the same order, so one index
        // serves both.
        const FolderRow& shown = page.rows()[std::size_t(i)];
        EXPECT_EQ(row->text(QAccessible::Name).toStdString(), shown.item().name);
        EXPECT_FALSE(row->state().checkable);
        // The expected role follows the page's own answer for the row, so the loop does not depend
        // on which of the two is listed first. A row that does not open still has an action
        // interface, but one with no actions in it.
        if (shown.isReadableFolder()) {
            EXPECT_EQ(row->role(), QAccessible::Button);
            EXPECT_EQ(row->actionInterface()->actionNames(),
                      QStringList{QAccessibleActionInterface::pressAction()});
        } else {
            EXPECT_EQ(row->role(), QAccessible::StaticText);
            EXPECT_TRUE(row->actionInterface()->actionNames().isEmpty());
        }
        EXPECT_TRUE(row->text(QAccessible::Description).contains(QStringLiteral("Modified ")));
    }
    // Pressing the folder's row opens it.
    const int folder = page.rows()[0].isReadableFolder() ? 0 : 1;
    view->child(folder)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The map is the witness that the press worked: its current folder must become the pressed
    // one. This is waited for, so the change need not be finished when doAction returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.current() == home / "Projects"; }, 30'000));
    page.hide();
}

// Needs no model, so it stands outside the fixture. The check box is in the layout as a
// counterpart: finding it proves that the walk reaches the host's children, so the absence of the
// meter and the glyph means something.
TEST(RowAccessibilityDecorations, TheMeterAndTheGlyphAreNotShownToAssistiveTechnology) {
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* meter = new PixelMeter(0.5, Qt::red);
    auto* glyph = new PixelGlyph("trash.fill", 0xE5484D, 18, 4, 1.4, false, 0, false);
    auto* box = new CheckBox(CheckBox::State::on, QStringLiteral("Caches"), [] {});
    // Adding a widget to the host's layout makes the host its parent, so all three are deleted
    // with the host at the end of the test.
    layout->addWidget(meter);
    layout->addWidget(glyph);
    layout->addWidget(box);
    host.setAttribute(Qt::WA_DontShowOnScreen, true);
    // The host must be shown before the walk, because collectShown skips invisible widgets and an
    // unshown meter would be missing for the wrong reason.
    host.show();
    QList<QObject*> shown;
    collectShown(QAccessible::queryAccessibleInterface(&host), shown);
    EXPECT_FALSE(shown.contains(meter));
    EXPECT_FALSE(shown.contains(glyph));
    EXPECT_TRUE(shown.contains(box));
    EXPECT_TRUE(isHiddenFromAccessibility(meter));
    // Asked for directly, the meter still yields an interface, so its name has to be empty as
    // well.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(meter)->text(QAccessible::Name).isEmpty());

    // The shared check box reads as one, with its state.
    QAccessibleInterface* check = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(check->role(), QAccessible::CheckBox);
    EXPECT_EQ(check->text(QAccessible::Name), QStringLiteral("Caches"));
    EXPECT_TRUE(check->state().checked);
    // The interface fetched earlier is asked again after the change: mixed has a state flag and a
    // value text of its own, apart from checked and unchecked.
    box->setState(CheckBox::State::mixed);
    EXPECT_TRUE(check->state().checkStateMixed);
    EXPECT_EQ(check->text(QAccessible::Value), QStringLiteral("mixed"));
}

// Checks the notifications as well as the answers. The reader is created before the page, so what
// it has heard covers the page's whole life.
TEST_F(RowAccessibility, WithAScreenReaderRunningFromTheStartRowsAreTheAppsOwnAndTheirToggleTicks) {
    TestSupport::ScreenReader reader;
    const JunkPage shown = shownJunkPage();
    const CleanupCandidate& cache = shown.cache;
    CandidateListView& list = *shown.page->list();
    const int itemRow = rowOfCandidate(list, cache.id);
    ASSERT_GE(itemRow, 0);
    QAccessibleInterface* row = rowOf(list, itemRow);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::CheckBox);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("data"));
    EXPECT_TRUE(row->text(QAccessible::Description).contains(QStringLiteral("3 MB")));
    EXPECT_TRUE(row->state().checkable);

    // The toggle changes the selection as a click does, and the reader is told the tick changed.
    const bool before = model->selection().contains(cache.id);
    toggle(row);
    EXPECT_NE(model->selection().contains(cache.id), before);
    EXPECT_EQ(row->state().checked, !before);
    // The count must be exactly 1. One notice too many would step past it, and the wait would then
    // run out and fail.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return TestSupport::ScreenReader::tickChanges(&list, itemRow) == 1; }, 30'000));
    toggle(row);
    EXPECT_EQ(model->selection().contains(cache.id), before);
    // The count runs on from the first toggle, so the second brings it to 2.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return TestSupport::ScreenReader::tickChanges(&list, itemRow) == 2; }, 30'000));
}

// Tabbed into, a list tells the row the keyboard is on after it tells the list itself: the last focus a
// reader hears is that row's, so the row is named rather than only the list.
TEST_F(RowAccessibility, AListThatTakesTheFocusNamesItsCurrentRowLast) {
    // Must exist before the list takes the focus, or the events searched for below would not have
    // been heard.
    TestSupport::ScreenReader reader;
    const JunkPage shown = shownJunkPage();
    CandidateListView& list = *shown.page->list();
    // The Tab reason makes this an arrival by keyboard, as opposed to a click on a row.
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list.hasFocus());
    ASSERT_TRUE(list.currentIndex().isValid());
    // Searches from the newest event backwards, so later events of other types do not hide the
    // last focus. It returns a copy, which stays valid while further events are recorded, or
    // nothing when no focus has been heard yet.
    const auto lastFocus = [] {
        const auto& events = TestSupport::ScreenReader::events();
        const auto found = std::find_if(events.rbegin(), events.rend(),
                                        [](const auto& event) { return event.type == QAccessible::Focus; });
        return found != events.rend() ? std::optional(*found) : std::nullopt;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto focus = lastFocus();
            // The list's own focus event names the same object, so the object alone cannot tell
            // the two apart; the child number, equal to the current row, does.
            return focus && focus->object == &list && focus->child == list.currentIndex().row();
        },
        30'000));
    QAccessibleInterface* row = rowOf(list, list.currentIndex().row());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->state().focused);
    EXPECT_FALSE(row->text(QAccessible::Name).isEmpty());
}

// Sends real key events to the list and checks after each one, so every step starts from the
// current row and tick that the step before it left. The steps cannot be reordered freely.
TEST_F(RowAccessibility, KeysMoveThroughACandidateListAndSpaceTicksTheCurrentRow) {
    // The test hides the ring, expects a key to bring it back, and measures its place at the end,
    // so the ring is installed before the page is made.
    FocusRing::install();
    const CleanupCandidate cache = file("Library/Caches/com.example/data", 3'000'000, CleanupKind::appCaches);
    const CleanupCandidate log = file("Library/Logs/example.log", 1'000'000, CleanupKind::logs);
    const CleanupCandidate other = file("Library/Caches/org.other/blob", 2'000'000, CleanupKind::appCaches);
    scanned({cache, log, other});
    auto page = pageOver<CandidatesPage>(AppSection::junk);
    page->show();
    settle();
    CandidateListView& list = *page->list();
    // Three candidates and at least one group header.
    ASSERT_GE(list.listModel().rowCount(), 4);
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list.hasFocus());
    ASSERT_TRUE(list.currentIndex().isValid());
    const auto key = [&](Qt::Key k) { QTest::keyClick(&list, k); };

    // Space and Return tick and untick the current row.
    key(Qt::Key_End);
    const int last = list.listModel().rowCount() - 1;
    EXPECT_EQ(list.currentIndex().row(), last);
    // The last row has to be an item and not a header, because the keys below are judged by this
    // candidate's tick.
    const CleanupCandidate* lastItem = list.listModel().candidate(last);
    ASSERT_NE(lastItem, nullptr);
    const bool before = model->selection().contains(lastItem->id);
    key(Qt::Key_Space);
    EXPECT_NE(model->selection().contains(lastItem->id), before);
    key(Qt::Key_Return);
    EXPECT_EQ(model->selection().contains(lastItem->id), before);
    // After a mouse press hid the ring, the first Space only shows where the focus is; the next ticks.
    FocusRing::setShown(&list, false);
    // This press is used up by showing the ring, so the tick must be what it was. Of the four key
    // presses on this row three flip the tick, which leaves it the opposite of `before`.
    key(Qt::Key_Space);
    EXPECT_EQ(model->selection().contains(lastItem->id), before);
    EXPECT_TRUE(FocusRing::isShown(&list));
    key(Qt::Key_Space);
    EXPECT_NE(model->selection().contains(lastItem->id), before);

    // Home goes to the top, the arrows one row on, Page Down to the end of a short list.
    key(Qt::Key_Home);
    EXPECT_EQ(list.currentIndex().row(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(list.currentIndex().row(), 1);
    // The keyboard is on row 1 here, and the short list fits in one page, so a page down stops at
    // the last row.
    key(Qt::Key_PageDown);
    EXPECT_EQ(list.currentIndex().row(), last);
    key(Qt::Key_Up);
    EXPECT_EQ(list.currentIndex().row(), last - 1);

    // A group's header row ticks or unticks its whole group.
    const int header = list.listModel().headerRow(list.listModel().row(last).group);
    ASSERT_GE(header, 0);
    list.setCurrentIndex(list.listModel().index(header));
    // The group may start on or mixed, depending on how many items share it with the last row, so
    // the test asks only that the state differs after Space.
    const CheckBox::State groupBefore = list.listModel().groupState(list.listModel().row(last).group);
    key(Qt::Key_Space);
    EXPECT_NE(list.listModel().groupState(list.listModel().row(last).group), groupBefore);
    ASSERT_TRUE(FocusRing::ringRect(list.window()).has_value());
    const QRect rowRect = list.visualRect(list.listModel().index(header));
    // The row's rectangle is in viewport coordinates and the ring's in window coordinates, so the
    // row is mapped to the window first. The ring must then lie inside the header row.
    EXPECT_TRUE(QRect(list.viewport()->mapTo(list.window(), rowRect.topLeft()), rowRect.size())
                    .contains(*FocusRing::ringRect(list.window())));
}

// The detail line has two duties here: to read in full even when it is painted cut short, and to
// announce itself when a tick changes the total.
TEST_F(RowAccessibility, TheHeadlineAndDetailLineAreTextAndANewSelectionTotalIsTold) {
    TestSupport::ScreenReader reader;
    const CleanupCandidate cache = file("Library/Caches/com.example/data", 3'000'000, CleanupKind::appCaches);
    const CleanupCandidate log = file("Library/Logs/example.log", 1'000'000, CleanupKind::logs);
    scanned({cache, log});
    auto page = pageOver<CandidatesPage>(AppSection::junk);
    page->show();
    settle();
    SectionScaffold& scaffold = *page->scaffold();
    // The headline and the detail line read as text, in full.
    for (ElidedLabel* label : {scaffold.bigText(), scaffold.detailLabel()}) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::StaticText);
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_EQ(item->text(QAccessible::Name), label->text());
    }
    // 40 pixels are too few for the line, so the shown text must differ from the full one, while
    // the accessible name must keep the full one.
    scaffold.detailLabel()->resize(40, scaffold.detailLabel()->height());
    EXPECT_NE(scaffold.detailLabel()->shownText(), scaffold.detailLabel()->text());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(scaffold.detailLabel())->text(QAccessible::Name),
              scaffold.detailLabel()->text());

    // Ticking a row changes the total: the reader is told the detail line's new words.
    const QString before = scaffold.detailLabel()->text();
    // The count is taken before the tick, since building the page may already have announced
    // names. The check afterwards asks for more than this number, not for an exact one.
    const int told = TestSupport::ScreenReader::nameChanges(scaffold.detailLabel());
    const int row = rowOfCandidate(*page->list(), cache.id);
    toggle(rowOf(*page->list(), row));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scaffold.detailLabel()->text() != before; }, 30'000));
    EXPECT_GT(TestSupport::ScreenReader::nameChanges(scaffold.detailLabel()), told);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(scaffold.detailLabel())->text(QAccessible::Name),
              scaffold.detailLabel()->text());
}

// A group whose box can tick nothing (all its items lie in a folder a variable moved) is dimmed: a reader
// is told it is unavailable, and told again when ticking a row of it makes the box usable.
TEST_F(RowAccessibility, ADimmedGroupBoxIsReadAsUnavailable) {
    TestSupport::ScreenReader reader;
    // The rebuild cost is spelled out only to reach the last argument: this item starts
    // preselected.
    const CleanupCandidate cache = file("Library/Caches/com.example/data", 3'000'000, CleanupKind::appCaches,
                                        RebuildCost::automatic, true);
    CleanupCandidate movedLog = file("Projects/server.log", 1'000, CleanupKind::logs);
    // Naming the variable is what marks the item as moved; the path itself plays no part in the
    // test.
    movedLog.movedBy = "XDG_STATE_HOME";
    scanned({cache, movedLog});
    auto page = pageOver<CandidatesPage>(AppSection::junk);
    page->show();
    settle();
    CandidateListView& list = *page->list();
    CandidateListModel& rows = list.listModel();
    const int logRow = rowOfCandidate(list, movedLog.id);
    ASSERT_GE(logRow, 0);
    const int dimmed = rows.headerRow(rows.row(logRow).group);
    const int usable = rows.headerRow(rows.row(rowOfCandidate(list, cache.id)).group);
    // If both items shared a header, the dimmed and the usable box would be the same row and the
    // checks below would contradict each other.
    ASSERT_NE(dimmed, usable);
    ASSERT_FALSE(rows.groupBoxEnabled(rows.row(logRow).group));
    QAccessibleInterface* box = rowOf(list, dimmed);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    EXPECT_TRUE(box->state().disabled);
    EXPECT_FALSE(rowOf(list, usable)->state().disabled);
    EXPECT_FALSE(rowOf(list, logRow)->state().disabled) << "its row's own box ticks it";

    // The item's own tick is the way in: it selects the moved log, and the header interface
    // fetched earlier must then read as usable without being fetched again.
    toggle(rowOf(list, logRow));
    EXPECT_TRUE(model->selection().contains(movedLog.id));
    EXPECT_FALSE(box->state().disabled);
    // Exactly one notice is expected, for the change from unavailable to available.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return TestSupport::ScreenReader::availabilityChanges(&list, dimmed) == 1; }, 30'000));
}
