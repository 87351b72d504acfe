/*
 * Checks the folder browser from its pure helpers up to keyboard and screen reader use. The plain
 * tests call the static filter, search and breadcrumb functions and build single rows without a
 * page. The fixture tests write real files, or supply a table of entries, then let a folder map
 * list and measure them, and read the page that shows the result. Listing and measuring run in the
 * background, so a test changes the folder and then waits with waitListed() before trusting the
 * rows. The map must outlive the model and the page, which both work on it.
 */
#include "Spacewren/Pages/FoldersPage.h"
#include "Spacewren/Design/ChipButton.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/FolderTreemap.h"
#include "Spacewren/Design/MenuKey.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Pages/FolderRow.h"
#include "Spacewren/Services/LiveFolderSource.h"

#include "Spacewren/Model/ModelFixture.h"
#include "Spacewren/Services/FakeFolderSource.h"
#include "Support/App/RecordingWorkspace.h"
#include "Support/App/ScreenReader.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <limits>

using namespace Spacewren;
using Wrenbase::FileKind;
using Wrenbase::FolderEntry;
namespace fs = std::filesystem;

namespace {

// Makes an entry under a fixed path that need not exist, since the tests using it do not read the
// disk. Without bytes it stands for an item not measured yet, and isFolder follows from the kind.
FolderEntry entry(const std::string& name, FileKind kind, std::optional<std::int64_t> bytes = 1000,
                  bool readable = true) {
    FolderEntry e;
    e.url = fs::path("/Users/me") / name;
    e.name = name;
    e.kind = kind;
    e.isFolder = kind == FileKind::folder;
    e.bytes = bytes;
    e.isReadable = readable;
    return e;
}

// Keeps the order, so comparing the result also catches items that come out in another order than
// the children went in. The pointers lead into the caller's list, which has to stay alive.
std::vector<std::string> names(const std::vector<const FolderEntry*>& items) {
    std::vector<std::string> result;
    for (const FolderEntry* item : items) {
        result.push_back(item->name);
    }
    return result;
}

// The size shown and the scale it is measured against are passed apart from the entry. The counter
// behind opened, if given, goes up when the row asks to open and must outlive the row.
FolderRow row(FolderEntry item, std::optional<std::int64_t> bytes, std::int64_t maxBytes,
              int* opened = nullptr) {
    return FolderRow(std::move(item), bytes, std::nullopt, std::nullopt, false, maxBytes, 0x4FB0E8,
                     [opened] {
                         if (opened) {
                             ++*opened;
                         }
                     },
                     {}, {});
}

} // namespace

TEST(FoldersPage, FiltersAndSearch) {
    // One entry for each kind, so a filter that lets a wrong kind through shows up as an extra
    // name.
    const std::vector<FolderEntry> children = {
        entry("My Photos", FileKind::folder),    entry("trip.mov", FileKind::video),
        entry("photo.heic", FileKind::image),    entry("backup.zip", FileKind::archive),
        entry("Setup.dmg", FileKind::diskImage), entry("Editor.app", FileKind::app),
        entry("report.pdf", FileKind::document), entry("song.mp3", FileKind::audio),
        entry("misc.bin", FileKind::other),
    };
    using Filter = FoldersPage::Filter;
    struct Case {
        Filter filter;
        const char* search;
        std::vector<std::string> shown;
    };
    const std::vector<std::string> all = {"My Photos",  "trip.mov",   "photo.heic", "backup.zip", "Setup.dmg",
                                          "Editor.app", "report.pdf", "song.mp3",   "misc.bin"};
    const Case cases[] = {
        {Filter::all, "", all},
        {Filter::all, " \t ", all}, // only spaces: unchanged
        {Filter::folders, "", {"My Photos"}},
        {Filter::video, "  ", {"trip.mov"}}, // the filter alone applies
        {Filter::image, "", {"photo.heic"}},
        {Filter::archive, "", {"backup.zip"}},
        {Filter::diskImage, "", {"Setup.dmg"}},
        {Filter::app, "", {"Editor.app"}},
        {Filter::document, "", {"report.pdf"}},
        {Filter::all, "photo", {"My Photos", "photo.heic"}}, // substring, case ignored
        {Filter::all, "  PHOTO\t", {"My Photos", "photo.heic"}},
        {Filter::folders, "photo", {"My Photos"}},
        {Filter::video, "photo", {}},
        {Filter::all, "Photo\n", {}}, // a line break is not trimmed
    };
    for (const Case& c : cases) {
        // Names the filter and the search text in a failure, which the compared name lists alone
        // would not reveal.
        SCOPED_TRACE(FoldersPage::title(c.filter).toStdString() + " '" + c.search + "'");
        EXPECT_EQ(names(FoldersPage::visibleItems(children, QString::fromUtf8(c.search), c.filter)), c.shown);
    }
    // Audio and other items pass only under "All".
    for (Filter filter : FoldersPage::allFilters) {
        // Neither kind has a filter of its own, so under a narrower filter such items are hidden
        // rather than put in a near category.
        EXPECT_EQ(FoldersPage::admits(filter, FileKind::audio), filter == Filter::all);
        EXPECT_EQ(FoldersPage::admits(filter, FileKind::other), filter == Filter::all);
    }
}

TEST(FoldersPage, Breadcrumbs) {
    const fs::path home = "/Users/me";
    using Trail = std::vector<fs::path>;
    EXPECT_EQ(FoldersPage::breadcrumbs(home, home), Trail{home});
    // The trail starts at home and adds one step for each folder below it, the current folder
    // included.
    EXPECT_EQ(FoldersPage::breadcrumbs(home, "/Users/me/Library/Caches"),
              (Trail{home, "/Users/me/Library", "/Users/me/Library/Caches"}));
    // "/Users/meg" begins with the text "/Users/me" but is no part of that folder, so the
    // comparison must go by path components. A folder outside home gives a trail of itself alone.
    EXPECT_EQ(FoldersPage::breadcrumbs(home, "/Users/meg/Library"), Trail{"/Users/meg/Library"});
    EXPECT_EQ(FoldersPage::breadcrumbs(home, "/Volumes/Data"), Trail{"/Volumes/Data"});
}

TEST(FolderRow, MeterFractionIsKeptWithinTheMeter) {
    struct Case {
        std::optional<std::int64_t> bytes;
        std::int64_t maxBytes;
        // The raw share, not limited: 3000 of 1000 is 3.0 here and -10 of 1000 is -0.01. The
        // limiting happens when the share is turned into cells.
        double fraction;
        // The count of lit cells after limiting, from 0 to PixelMeter::cells; a share of 0.5
        // lights 7 of the 14.
        int lit;
    };
    const Case cases[] = {
        {61'800'000'000, 61'800'000'000, 1.0, PixelMeter::cells}, // the largest item fills the meter
        {30'900'000'000, 61'800'000'000, 0.5, 7},
        {5, 0, 0, 0},                         // no scale: empty
        {std::nullopt, 1000, 0, 0},           // no size yet
        {3000, 1000, 3.0, PixelMeter::cells}, // grew past the scale: still one full meter
        {-10, 1000, -0.01, 0},                // never below empty
        {std::numeric_limits<std::int64_t>::max(), 1, double(std::numeric_limits<std::int64_t>::max()),
         PixelMeter::cells},
    };
    // The largest case gives a share of about 9.2e18, which times 14 no longer fits a 64-bit
    // integer, so the limit has to be applied before any conversion to a whole number.
    for (const Case& c : cases) {
        const FolderRow r = row(entry("x", FileKind::folder, std::nullopt), c.bytes, c.maxBytes);
        EXPECT_DOUBLE_EQ(r.meterFraction(), c.fraction);
        EXPECT_EQ(PixelMeter::litCells(r.meterFraction()), c.lit);
        // Drawn: no cell beyond the meter's 14, none lit for an empty share.
        QImage image(600, FolderRow::height, QImage::Format_ARGB32);
        // A black ground has no blue at all, so places where no cell is drawn count as unlit in
        // the sampling below.
        image.fill(Qt::black);
        QPainter painter(&image);
        r.paint(painter, image.rect(), false, 0, true);
        painter.end();
        const FolderRow::Geometry g = r.geometry(image.rect());
        int lit = 0;
        // Two places beyond the last cell are sampled too, so a meter drawn past its end would
        // raise the count.
        for (int cell = 0; cell < PixelMeter::cells + 2; ++cell) {
            // Cells are 4.5 pixels apart: cell 3 starts at int(13.5), which is 13, and is read one
            // pixel further in, at 14. A change of the cell spacing has to be made here as well.
            const QColor color = image.pixelColor(g.meter.left() + int(cell * 4.5) + 1, g.meter.center().y());
            // The row's colour 0x4FB0E8 has a blue part of 232, well above the limit of 150.
            lit += color.blue() > 150 ? 1 : 0;
        }
        EXPECT_EQ(lit, c.lit);
    }
}

TEST(FolderRow, ReadableFoldersOpenOthersDoNot) {
    // Collects the paths the rows ask to reveal, so the menu entry can be triggered and checked by
    // its path.
    TestSupport::RecordingWorkspace workspace;
    struct Case {
        FolderEntry item;
        bool opens;
        const char* firstAction;
    };
    const Case cases[] = {
        {entry("Library", FileKind::folder, std::nullopt), true, "Open"},
        {entry("notes.txt", FileKind::document), false, "Reveal in File Manager"},
        {entry("Mail", FileKind::folder, std::nullopt, false), false, "Reveal in File Manager"},
    };
    for (const Case& c : cases) {
        int opened = 0;
        const FolderRow r = row(c.item, std::nullopt, 0, &opened);
        // A click on a file or an unreadable folder must leave the counter at 0, so the check
        // covers the refusal as well as the opening.
        r.click();
        EXPECT_EQ(opened, c.opens ? 1 : 0) << c.item.name;
        const std::unique_ptr<QMenu> menu = r.makeContextMenu();
        QStringList texts;
        for (QAction* action : menu->actions()) {
            // Separators are written as "-", so the comparison covers the grouping of the menu and
            // not just its texts.
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        EXPECT_EQ(texts.front(), QString::fromUtf8(c.firstAction));
        // The menus differ in length, since a readable folder has "Open" in front, so the shared
        // ending is compared from the back.
        EXPECT_EQ(texts.mid(texts.size() - 3),
                  (QStringList{QStringLiteral("-"), QStringLiteral("Always keep"),
                               QStringLiteral("Move to Trash…")}));
        // "Open" takes index 0 for a readable folder and moves the reveal entry to index 1; for
        // the others it is the first one.
        menu->actions()[c.opens ? 1 : 0]->trigger();
        EXPECT_EQ(workspace.revealed.back(),
                  QStringLiteral("/Users/me/") + QString::fromStdString(c.item.name));
        // Unreadable items say so where the size would be.
        const FolderRow::Geometry g = r.geometry(QRect(0, 0, 600, FolderRow::height));
        // The tooltip is empty exactly when the item is readable, so both directions are checked
        // at the same spot.
        EXPECT_EQ(r.toolTipAt(g.noAccess.center(), QRect(0, 0, 600, FolderRow::height)).isEmpty(),
                  c.item.isReadable);
    }
    FolderEntry dated = entry("a", FileKind::document);
    // Without a modification date there is no subtitle at all, rather than one with an empty date.
    EXPECT_FALSE(row(dated, 1, 1).subtitle());
    dated.modified = std::chrono::system_clock::now();
    ASSERT_TRUE(row(dated, 1, 1).subtitle());
    EXPECT_TRUE(row(dated, 1, 1).subtitle()->startsWith(QStringLiteral("Modified ")));
}

// Sets up a map, a model and a page over the temporary home folder. A test writes its files before
// open(), so that the first listing finds them.
class FoldersPageFixture : public TestSupport::ModelFixture {
  protected:
    std::unique_ptr<FolderMap> map;
    std::unique_ptr<FoldersPage> page;

    // The order matters: the model takes a plain pointer to the map, and the page refers to both.
    // The removal script is in place before the model exists, so a later move to the Trash finds
    // an answer ready.
    FoldersPage& open() {
        map = std::make_unique<FolderMap>(home.path(), std::make_shared<LiveFolderSource>(), std::nullopt,
                                          std::nullopt);
        engine.removeScript = TestSupport::ScriptedEngine::removingAll();
        model = std::make_unique<AppModel>(engine, *settings, map.get(), hooks());
        settle();
        page = std::make_unique<FoldersPage>(*model, *map);
        page->resize(851, 740);
        page->setAttribute(Qt::WA_DontShowOnScreen, true);
        page->show();
        return *page;
    }

    // Generous: sorting a listing of 100,000 items is slow under the sanitizers on a loaded machine.
    // On the (offscreen) screen, so that its window can be active and take keys; the list has the keyboard.
    QListView* openWithTheKeyboardInTheList() {
        FoldersPage& p = open();
        // The page is hidden while the attribute is cleared, so that the second show() creates a
        // window that really is on the offscreen display and can become active.
        p.hide();
        p.setAttribute(Qt::WA_DontShowOnScreen, false);
        p.show();
        p.activateWindow();
        // Returns null on failure, because the ASSERT macros work just in functions returning
        // void. Callers check the pointer themselves.
        if (!QTest::qWaitForWindowActive(&p)) {
            return nullptr;
        }
        waitListed();
        QListView* list = p.listView();
        list->setFocus(Qt::TabFocusReason);
        return list;
    }

    // An ASSERT failing in here ends this helper but not the test that called it, so callers still
    // assert the page's body before they index its rows.
    void waitListed() {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // Three things must hold together: the current folder has a sorted listing, no
                // size is still being measured, and the page has left its looking state. With
                // fewer, rows could still change places after the wait.
                return map->sorted().contains(FolderMap::pathKey(map->current())) &&
                       map->measuring().empty() && page->body() != FoldersPage::Body::looking;
            },
            180'000));
        settle();
    }

    // The model belongs to the base class and would otherwise outlive the map it points to, since
    // this class's members go first. Resetting the page and then the model keeps that pointer
    // valid to the end.
    ~FoldersPageFixture() override {
        page.reset();
        model.reset();
    }
};

TEST_F(FoldersPageFixture, SearchChipsNavigationAndStates) {
    TestSupport::writeFileOfSize(home / "My Photos/beach.jpg", 40'000);
    TestSupport::writeFileOfSize(home / "holiday.mov", 20'000);
    TestSupport::writeFileOfSize(home / "notes.txt", 100);
    fs::create_directories(home / "Empty");
    FoldersPage& p = open();
    waitListed();
    ASSERT_EQ(p.body(), FoldersPage::Body::rows);
    // Four items at the top level: two folders, one of them empty, and two files. The nested
    // beach.jpg counts towards its folder and has no row.
    EXPECT_EQ(p.rows().size(), 4u);
    EXPECT_FALSE(p.moreRows());
    EXPECT_FALSE(p.backButton()->isEnabled());
    ASSERT_EQ(p.crumbButtons().size(), 1u);
    EXPECT_EQ(p.crumbButtons()[0]->text(), QStringLiteral("Home"));
    EXPECT_FALSE(p.scaffold()->detailLabel()->isVisible());

    // Chips are found by the numeric value of their filter, so chips and enum have to keep the
    // same order; index 0 further down is the filter that admits everything.
    p.filterChips()[std::size_t(FoldersPage::Filter::video)]->click();
    ASSERT_EQ(p.rows().size(), 1u);
    EXPECT_EQ(p.rows()[0].item().name, "holiday.mov");
    p.searchField()->setText(QStringLiteral("PHOTO"));
    // Search and filter apply together: "My Photos" matches the text but is no video, and
    // holiday.mov is a video that does not match.
    EXPECT_EQ(p.body(), FoldersPage::Body::noMatch);
    p.filterChips()[0]->click();
    ASSERT_EQ(p.rows().size(), 1u);
    EXPECT_EQ(p.rows()[0].item().name, "My Photos");

    // Opening a folder empties the search and keeps the filter.
    const FolderRow photos = p.rows()[0];
    // The row was copied beforehand, because the image filter takes the folder out of the list;
    // the copy can still be clicked.
    p.setFilter(FoldersPage::Filter::image);
    photos.click();
    waitListed();
    EXPECT_EQ(map->current(), home / "My Photos");
    // beach.jpg does not contain "PHOTO", so it could not be listed below if the old search had
    // survived.
    EXPECT_TRUE(p.search().isEmpty());
    EXPECT_EQ(p.filter(), FoldersPage::Filter::image);
    ASSERT_EQ(p.rows().size(), 1u);
    EXPECT_EQ(p.rows()[0].item().name, "beach.jpg");
    ASSERT_EQ(p.crumbButtons().size(), 2u);
    EXPECT_EQ(p.crumbButtons()[1]->text(), QStringLiteral("My Photos"));
    EXPECT_TRUE(p.scaffold()->detailLabel()->isVisible());
    EXPECT_TRUE(p.backButton()->isEnabled());
    p.backButton()->click();
    waitListed();
    EXPECT_EQ(map->current(), home.path());

    // The filter is cleared first, so that the missing rows come from the folder having no items
    // and not from a filter hiding them.
    p.setFilter(FoldersPage::Filter::all);
    map->setCurrent(home / "Empty");
    waitListed();
    EXPECT_EQ(p.body(), FoldersPage::Body::empty);

    // The map view shows every item and is remembered.
    map->setCurrent(home.path());
    waitListed();
    p.mapButton()->click();
    EXPECT_EQ(p.body(), FoldersPage::Body::map);
    ASSERT_NE(p.treemap(), nullptr);
    EXPECT_EQ(settings->defaults().boolean("foldersShowMap"), true);
    // The first page is destroyed before the second is built, so the view can be carried over by
    // the stored setting alone.
    page.reset();
    page = std::make_unique<FoldersPage>(*model, *map);
    EXPECT_TRUE(page->showsMap());
}

TEST_F(FoldersPageFixture, RowsMoveToTheirNewPlacesWhenTheOrderChanges) {
    TestSupport::writeFileOfSize(home / "large/a.bin", 400'000);
    TestSupport::writeFileOfSize(home / "small/b.bin", 4'000);
    FoldersPage& p = open();
    waitListed();
    ASSERT_EQ(p.rows().size(), 2u);
    // The order is by size, with 400,000 bytes standing above 4,000.
    ASSERT_EQ(p.rows()[0].item().name, "large");
    // On a busy machine the small folder can be measured first and stand above for a moment; its move down
    // ends before the next change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.rowShift(0) == 0 && p.rowShift(1) == 0; }, 30'000));

    // The small folder grows past the large one: it starts one row lower, where it stood, and moves up.
    map->resizeFolder(home / "small", 40'000'000);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !p.rows().empty() && p.rows()[0].item().name == "small"; }, 30'000));
    // A row's start is its offset from its new place: "small" went from row 1 to row 0 and starts
    // one height below, while "large" went the other way and starts one height above.
    EXPECT_EQ(p.rowStart(0), FolderRow::height);
    EXPECT_EQ(p.rowStart(1), -FolderRow::height);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.rowShift(0) == 0 && p.rowShift(1) == 0; }, 30'000));

    // Another folder's rows come in at their places.
    map->setCurrent(home / "large");
    waitListed();
    ASSERT_EQ(p.rows().size(), 1u);
    // No offset, although "large" had a row in the previous listing: moves apply to a new order
    // within one folder.
    EXPECT_EQ(p.rowStart(0), 0);
}

TEST_F(FoldersPageFixture, LookingInsideShowsOnlyWhileThereAreNoRows) {
    TestSupport::writeFileOfSize(home / "Projects/site/index.html", 4'000);
    TestSupport::writeFileOfSize(home / "notes.txt", 100);
    FoldersPage& p = open();
    waitListed();
    // Looks through all child widgets rather than asking the page, so a waiting state that is due
    // for deletion but still visible is counted too.
    const auto visibleEmptyStates = [&p] {
        int visible = 0;
        for (const auto* state : p.findChildren<SectionEmptyState*>()) {
            visible += state->isVisible() ? 1 : 0;
        }
        return visible;
    };
    map->setCurrent(home / "Projects");
    const std::string key = FolderMap::pathKey(home / "Projects");
    // Without letting deferred deletions run: the rows come in and the waiting state is gone from view at
    // once.
    QElapsedTimer clock;
    clock.start();
    // Runs the event loop by hand and tests after each pass, so the check below meets the page the
    // moment its rows arrive. The time limit ends the loop if they do not, and the ASSERT after it
    // reports that.
    while (!(map->sorted().contains(key) && p.body() == FoldersPage::Body::rows) &&
           clock.elapsed() < 120'000) {
        if (p.body() == FoldersPage::Body::looking) {
            // Checked just when a pass happens to catch the looking state; a quick listing may go
            // by without it.
            EXPECT_EQ(visibleEmptyStates(), 1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(p.body(), FoldersPage::Body::rows);
    EXPECT_EQ(visibleEmptyStates(), 0);
}

TEST_F(FoldersPageFixture, MoveToTrashAsksFirstAndGoesThroughTheModel) {
    TestSupport::writeFileOfSize(home / "old.iso", 50'000);
    FoldersPage& p = open();
    waitListed();
    ASSERT_EQ(p.rows().size(), 1u);
    // A copy, since the rows can be rebuilt while the confirmation is open.
    const FolderEntry item = p.rows()[0].item();

    p.askToTrash(item);
    ASSERT_NE(p.confirmation(), nullptr);
    EXPECT_EQ(p.confirmation()->text(), QStringLiteral("Move old.iso to the Trash?"));
    EXPECT_EQ(p.confirmation()->informativeText(),
              QStringLiteral("You can put it back from the Trash or from History."));
    // Rejecting must clear the pending item and leave the engine without a removal call, which
    // also means that the call found further down stems from the second question.
    p.confirmation()->reject();
    settle();
    EXPECT_FALSE(p.pendingTrash());
    EXPECT_TRUE(engine.removeOp.calls.empty());

    p.askToTrash(item);
    QAbstractButton* move = nullptr;
    // The button is looked up by its text, so the test does not depend on the order of the buttons
    // in the box.
    for (QAbstractButton* button : p.confirmation()->buttons()) {
        if (button->text() == QStringLiteral("Move to Trash")) {
            move = button;
        }
    }
    ASSERT_NE(move, nullptr);
    move->click();
    ASSERT_TRUE(waitFor([this] { return !engine.removeOp.calls.empty(); }));
    EXPECT_FALSE(p.pendingTrash());
    const auto& [candidates, mode] = engine.removeOp.calls.front();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].url, item.url);
    EXPECT_EQ(candidates[0].kind, Wrenbase::CleanupKind::largeFiles);
    EXPECT_EQ(candidates[0].cost, Wrenbase::RebuildCost::irreversible);
    EXPECT_EQ(candidates[0].bytes, *item.bytes);
    // The stamp is asserted before it is read. It carries the modification time from the listing,
    // so the request describes the file as the user saw it.
    ASSERT_TRUE(candidates[0].stamp);
    EXPECT_EQ(candidates[0].stamp->modified, item.modified);
    EXPECT_EQ(mode, Wrenbase::RemovalMode::trash); // to the Trash whatever the cleaning mode
    // Lets the removal finish before the fixture takes the page and model down.
    ASSERT_TRUE(waitFor([this] { return !model->isWorking(); }));
}

TEST_F(FoldersPageFixture, AFolderOfAHundredThousandEntries) {
    // A listing as large as a real folder of 100,000 files gives it, from a table: the page is what is
    // tested.
    auto source = std::make_shared<TestSupport::FakeFolderSource>();
    std::vector<FolderEntry> children;
    for (int i = 0; i < 100'000; ++i) {
        // Sizes run from 10 to 16 bytes in a repeating pattern, so the sum of the unlisted rest
        // depends on which 300 items are shown.
        children.push_back(
            TestSupport::folderEntry(home / "big" / ("file-" + std::to_string(i)), 10 + i % 7));
    }
    source->state->listings[(home / "big").native()] = children;
    // Home itself is listed as empty; "big" is reached by setting it as the current folder, not by
    // a row.
    source->state->listings[home.path().native()] = std::vector<FolderEntry>{};
    // Built by hand instead of with open(), which would put the live source in place of the table.
    map = std::make_unique<FolderMap>(home.path(), source, std::nullopt, std::nullopt);
    model = std::make_unique<AppModel>(engine, *settings, map.get(), hooks());
    page = std::make_unique<FoldersPage>(*model, *map);
    page->resize(851, 740);
    page->setAttribute(Qt::WA_DontShowOnScreen, true);
    page->show();
    FoldersPage& p = *page;
    waitListed();
    map->setCurrent(home / "big");
    // The listing runs off the main thread: the page says it is looking until it arrives.
    QCoreApplication::processEvents();
    EXPECT_EQ(p.body(), FoldersPage::Body::looking);
    waitListed();
    ASSERT_EQ(p.body(), FoldersPage::Body::rows);
    EXPECT_EQ(p.rows().size(), FoldersPage::rowLimit);
    ASSERT_TRUE(p.moreRows());
    // 99,700 items are left out, as the page lists 300.
    EXPECT_EQ(p.moreRows()->first, 100'000 - 300);
    std::int64_t rest = 0;
    const std::vector<FolderEntry> listed = *map->sortedChildren(map->current());
    for (const FolderEntry& item : listed) {
        rest += *item.bytes;
    }
    // Taking the shown rows off the full total leaves what the note has to state, without assuming
    // which rows were picked.
    for (const FolderRow& row : p.rows()) {
        rest -= *row.bytes();
    }
    EXPECT_EQ(p.moreRows()->second, rest);
    // 300 item rows and one more for the note about the rest, so a row number in the view can lie
    // one past the last item.
    EXPECT_EQ(p.listView()->model()->rowCount(), 301);
    p.listView()->scrollToBottom();
    EXPECT_GT(p.listView()->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(p.grab().isNull());
    p.searchField()->setText(QStringLiteral("file-9999"));
    EXPECT_EQ(p.rows().size(), 11u); // file-9999 and file-99990 … file-99999
    EXPECT_FALSE(p.moreRows());
}

// A folder opened or left by keys tells a reader its first row as the list's focus, as an object the reader
// has not met (a reader says nothing of a focus on the object it is on), and the next Down its second row.
TEST_F(FoldersPageFixture, AFolderOpenedOrLeftByKeysIsHeardFromItsFirstRowAndDownGoesOnFromIt) {
    // Created before the page, so that the events of its first listing are recorded as well.
    TestSupport::ScreenReader reader;
    FocusRing::install();
    TestSupport::writeFileOfSize(home / "Projects/big.bin", 40'000);
    TestSupport::writeFileOfSize(home / "Projects/small.txt", 10'000);
    TestSupport::writeFileOfSize(home / "Other/part.bin", 20'000);
    TestSupport::writeFileOfSize(home / "notes.txt", 100);
    QListView* list = openWithTheKeyboardInTheList();
    ASSERT_NE(list, nullptr);
    FoldersPage& p = *page;
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(p.rows()[0].item().name, "Projects");
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(view, nullptr);
    // The last focus told since `mark`: the list's row, -1 for the list itself or another object.
    const auto lastFocusedRow = [&](std::size_t mark) {
        // Searches backwards, so the latest focus counts. A result of 0 or more is a row, -1 the
        // list itself, -2 another object, and -3 means that no focus was told since the mark.
        // Counting i down to mark and reading i - 1 keeps the unsigned index from wrapping.
        const auto& events = TestSupport::ScreenReader::events();
        for (std::size_t i = events.size(); i > mark; --i) {
            if (events[i - 1].type == QAccessible::Focus) {
                return events[i - 1].object == list ? events[i - 1].child : -2;
            }
        }
        return -3;
    };

    struct Step {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        fs::path folder;
        const char* first;
        const char* second;
    };
    // The second step starts in the folder the first one opened, so their order cannot be changed.
    // Back at home the sizes are 50,000 for Projects, 20,000 for Other and 100 for notes.txt,
    // which gives the two names expected.
    const Step steps[] = {
        {"Return on a folder", Qt::Key_Return, Qt::NoModifier, home / "Projects", "big.bin", "small.txt"},
        {"Ctrl+Up from it", Qt::Key_Up, Qt::ControlModifier, home.path(), "Projects", "Other"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        // The row the reader was told before: the same place must not pass for the new folder's row.
        const QAccessible::Id known = QAccessible::uniqueId(view->child(0));
        // Marks the end of the events so far, so that a focus told earlier cannot satisfy the
        // check after the key.
        std::size_t mark = TestSupport::ScreenReader::events().size();
        QTest::keyClick(list, step.key, step.modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return map->current() == step.folder; }, 30'000));
        waitListed();
        ASSERT_EQ(p.body(), FoldersPage::Body::rows);
        ASSERT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(lastFocusedRow(mark), 0);
        // Fetched again after the change, since the object for the old folder's row may no longer
        // exist.
        QAccessibleInterface* first = view->child(0);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(QAccessible::uniqueId(first), known) << "the old folder's row object";
        EXPECT_EQ(first->text(QAccessible::Name).toStdString(), step.first);
        EXPECT_TRUE(first->state().focused);

        // A new mark, or the focus on the first row would still be within the range searched after
        // Down.
        mark = TestSupport::ScreenReader::events().size();
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentIndex().row(), 1);
        EXPECT_EQ(lastFocusedRow(mark), 1);
        EXPECT_EQ(view->child(1)->text(QAccessible::Name).toStdString(), step.second);
    }

    // Sizes that bring another item to the keyboard's row: the row keeps its place and tells the item there
    // as a new object.
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(list->currentIndex().row(), 0);
    const QAccessible::Id known = QAccessible::uniqueId(view->child(0));
    std::size_t mark = TestSupport::ScreenReader::events().size();
    // 40,000,000 bytes lift "Other" above the 50,000 of "Projects", which puts it on the row that
    // has the keyboard.
    map->resizeFolder(home / "Other", 40'000'000);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !p.rows().empty() && p.rows()[0].item().name == "Other"; }, 30'000));
    settle();
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(lastFocusedRow(mark), 0);
    EXPECT_NE(QAccessible::uniqueId(view->child(0)), known);
    EXPECT_EQ(view->child(0)->text(QAccessible::Name).toStdString(), "Other");

    // Rows refreshed while the keyboard is elsewhere tell no focus of theirs.
    p.searchField()->setFocus(Qt::TabFocusReason);
    // Taken after the search field received the focus, so that its own event is not counted
    // against the rows.
    mark = TestSupport::ScreenReader::events().size();
    map->invalidateSubtree(map->current());
    waitListed();
    // -3 means that no object at all was told as focused while the listing was redone.
    EXPECT_EQ(lastFocusedRow(mark), -3);
}

TEST_F(FoldersPageFixture, ReturnOpensTheCurrentFolderAndTheKeyboardStaysInTheList) {
    FocusRing::install();
    MenuKey::install();
    TestSupport::writeFileOfSize(home / "Projects/site/index.html", 4'000);
    TestSupport::writeFileOfSize(home / "notes.txt", 100);
    QListView* list = openWithTheKeyboardInTheList();
    ASSERT_NE(list, nullptr);
    FoldersPage& p = *page;
    ASSERT_TRUE(list->hasFocus());

    // Tab goes as the page reads: from the rows to the bar's buttons, not back up to the header.
    QStringList chain;
    // The focus chain is a ring, so the walk ends on coming back to the list. The names gathered
    // serve just the failure message below, where they show the order Tab would follow.
    for (QWidget* w = list->nextInFocusChain(); w != list; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible()) {
            chain << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                         w->accessibleName();
        }
    }
    QTest::keyClick(list, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(p.scaffold()->barStrip()->isAncestorOf(next)) << next->metaObject()->className() << "\n"
                                                              << chain.join(QLatin1Char('\n')).toStdString();
    list->setFocus(Qt::TabFocusReason);

    // Shift+F10 opens the current row's menu, as the Menu key does.
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(p.rows()[0].item().name, "Projects");
    QString firstEntry;
    // The menu holds up the key press in an event loop of its own, so what reads and closes it
    // must be queued beforehand. The timer fires inside that loop; without it keyClick would not
    // return.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // value(0) gives null for a menu without entries, so the text stays empty and the
            // check fails instead of the test crashing.
            firstEntry = menu->actions().value(0) ? menu->actions()[0]->text() : QString();
            menu->close();
        }
    });
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(firstEntry, QStringLiteral("Open"));
    // The offscreen platform lets a window go inactive when a short-lived one of its own closes.
    p.activateWindow();
    // Key events need an active window with the list in focus, so both are confirmed before Return
    // is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    ASSERT_EQ(QApplication::focusWidget(), list);

    QTest::keyClick(list, Qt::Key_Return);
    waitListed();
    EXPECT_EQ(map->current(), home / "Projects");
    ASSERT_EQ(p.body(), FoldersPage::Body::rows);
    // The rows were replaced by those of another folder, yet the focus must remain on the list
    // widget, or the next key would go elsewhere.
    EXPECT_EQ(QApplication::focusWidget(), list);

    // And on down, by keys alone.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Return);
    waitListed();
    // Reached without setting the focus again, which shows that the list takes Home and Return
    // right after a folder change.
    EXPECT_EQ(map->current(), home / "Projects/site");
    EXPECT_EQ(QApplication::focusWidget(), list);
}
