/*
 * Lays out pages that have a bar at two page sizes and checks that nothing in the bar is cut off.
 * Scanned items, selection and cleaning mode are set on the fixture before the pages are built.
 * expectWholeBar() then sizes and shows a page and measures its strip, buttons and note. It
 * accepts a note that ends with an ellipsis, so the tests that need the whole note, or need the
 * ellipsis, check that themselves afterwards.
 */
#include "PageFixture.h"
#include "PageTesting.h"

#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Pages/AutopilotPage.h"
#include "Spacewren/Pages/CandidatesPage.h"
#include "Spacewren/Pages/DuplicatesPage.h"
#include "Spacewren/Pages/HistoryPage.h"
#include "Spacewren/Pages/LargeFilesPage.h"
#include "Spacewren/Pages/TrashPage.h"

#include <QAbstractButton>

#include <functional>

using namespace Spacewren;
using Wrenbase::CleanupKind;
using Wrenbase::RebuildCost;

namespace {

// The page sizes of the main window at its default (1120 x 740) and minimum (1020 x 700) sizes: the window
// less the sidebar and its divider.
const QSize pageSizes[] = {{851, 740}, {751, 700}};

// page owns the widget; scaffold and bar point into it and are valid only as long as page lives.
struct BuiltPage {
    std::unique_ptr<QWidget> page;
    SectionScaffold* scaffold = nullptr;
    PageBar* bar = nullptr;
};

class PageBarLayoutTest : public TestSupport::PageFixture {
  protected:
    template <typename Page, typename... Args> BuiltPage built(Args&&... args) {
        auto page = std::make_unique<Page>(std::forward<Args>(args)...);
        // The pointers are taken while the type is still Page; after the move only a QWidget is
        // left, which has neither method.
        BuiltPage result{nullptr, page->scaffold(), page->bar()};
        result.page = std::move(page);
        return result;
    }

    // Every page with a bar that a scan fills, with the notes it shows then.
    std::vector<std::pair<const char*, std::function<BuiltPage()>>> pages() {
        // These are factories rather than pages, so each size gets a page built afresh. They hold
        // this and must not outlive the fixture.
        return {
            {"junk", [this] { return built<CandidatesPage>(*model, AppSection::junk); }},
            {"leftovers", [this] { return built<CandidatesPage>(*model, AppSection::leftovers); }},
            {"developer", [this] { return built<CandidatesPage>(*model, AppSection::developer); }},
            {"large files", [this] { return built<LargeFilesPage>(*model); }},
            {"duplicates", [this] { return built<DuplicatesPage>(*model, model->duplicates()); }},
            {"trash", [this] { return built<TrashPage>(*model); }},
            {"autopilot", [this] { return built<AutopilotPage>(*model, *settings); }},
            {"history",
             [this] {
                 // This page gets its data through arguments instead of the model: here no
                 // entries, and callbacks that do nothing.
                 return built<HistoryPage>(
                     HistoryPage::Entries{}, HistoryPage::EntrySet{}, false, Wrenbase::FreedTotal{},
                     std::vector<Wrenbase::FreedSpace::Week>{}, [] {}, [] {},
                     [](const Wrenbase::DeletionLogEntry&) {});
             }},
        };
    }
};

void expectWholeBar(const BuiltPage& built, const QSize& size) {
    QWidget& page = *built.page;
    page.resize(size);
    TestSupport::showPage(page);
    // Sized again after showPage(), so that what is measured is the layout for this size;
    // processEvents() lets pending layout work run first.
    page.resize(size);
    QCoreApplication::processEvents();

    QWidget* strip = built.scaffold->barStrip();
    ASSERT_NE(strip, nullptr);
    // The strip's ground spans the page.
    EXPECT_EQ(strip->mapTo(&page, QPoint(0, 0)).x(), 0);
    EXPECT_EQ(strip->width(), size.width());
    EXPECT_TRUE(strip->rect().contains(built.bar->geometry()));

    BarNote* note = built.bar->note();
    // Direct children only, because geometry() is in the parent's coordinates and a grandchild's
    // could not be compared with the bar's rect.
    for (QWidget* child : built.bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A hidden child takes no part in the layout, so its geometry says nothing about the bar.
        if (!child->isVisibleTo(built.bar)) {
            continue;
        }
        EXPECT_TRUE(built.bar->rect().contains(child->geometry())) << child->metaObject()->className();
        if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            EXPECT_FALSE(note->geometry().intersects(button->geometry())) << button->text().toStdString();
        }
    }
    // The note shows whole, or ends with an ellipsis: never cut mid-word.
    const QStringList lines = note->shownLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), BarNote::maximumLines);
    // simplified() on both sides turns line breaks and runs of spaces into single spaces, so a
    // note wrapped over two lines still equals its text.
    const QString shown = lines.join(QLatin1Char(' ')).simplified();
    EXPECT_TRUE(shown == note->text().simplified() || shown.endsWith(QChar(0x2026))) << shown.toStdString();
    for (const QString& line : lines) {
        EXPECT_LE(note->fontMetrics().horizontalAdvance(line), note->contentsRect().width())
            << line.toStdString();
    }
}

} // namespace

TEST_F(PageBarLayoutTest, EveryBarIsWholeAtTheDefaultAndMinimumSizes) {
    // Ticked items that rebuild on their own give the junk page its longest note.
    scanned({file("Library/Caches/a", 2'000'000'000, CleanupKind::appCaches, RebuildCost::automatic, true),
             file("Library/Caches/b", 300'000'000, CleanupKind::appCaches, RebuildCost::automatic, true),
             file("Downloads/big.iso", 5'000'000'000, CleanupKind::largeFiles, RebuildCost::irreversible),
             file("Library/Application Support/Gone", 80'000'000, CleanupKind::appLeftovers,
                  RebuildCost::irreversible),
             file("Code/app/node_modules", 900'000'000, CleanupKind::developerJunk, RebuildCost::automatic,
                  true)});
    // Both sizes are 269 px narrower than their window (1120 - 851 = 1020 - 751). Eight pages at
    // two sizes make 16 bars.
    for (const QSize& size : pageSizes) {
        for (const auto& [name, make] : pages()) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            expectWholeBar(make(), size);
        }
    }
}

// A result line longer than two lines of the bar is elided, with the page's buttons untouched.
TEST_F(PageBarLayoutTest, ALongResultLineIsElidedBesideTheButtons) {
    for (const QSize& size : pageSizes) {
        SCOPED_TRACE(size.width());
        const BuiltPage junk = built<CandidatesPage>(*model, AppSection::junk);
        // Takes the place of the page's own note before the page is shown, so the layout has to
        // cope with the long text.
        junk.bar->setNote(QStringLiteral("Couldn't remove 14 items: they are in use by another program, or "
                                         "their folder doesn't allow changes. Quit the programs that use "
                                         "them and try again; everything else was moved to the Trash."));
        expectWholeBar(junk, size);
        EXPECT_TRUE(junk.bar->note()->shownLines().last().endsWith(QChar(0x2026)));
    }
}

// The note of a selection that holds an item of a moved folder beside ones deleted at once, the longest a
// selection gives, shows whole in both modes beside the button that names both sizes.
TEST_F(PageBarLayoutTest, TheMovedFolderNoteShowsWholeAtTheDefaultAndMinimumSizes) {
    const auto cache =
        file("Library/Caches/a", 2'000'000'000, CleanupKind::appCaches, RebuildCost::automatic, true);
    auto moved = file("Projects/cache", 300'000'000, CleanupKind::appCaches, RebuildCost::automatic);
    // Set before scanned() is given the item. Unlike the cache it isn't passed as ticked, so the
    // selection below names both by id.
    moved.movedBy = "XDG_CACHE_HOME";
    scanned({cache, moved});
    model->setSelection({cache.id, moved.id});
    for (CleaningMode mode : {CleaningMode::safe, CleaningMode::full}) {
        settings->setCleaningMode(mode);
        const auto snapshot = CandidatesPage::makeSnapshot({cache, moved}, {cache.id, moved.id}, mode);
        // Guards the premise: in each mode the selection has to hold both kinds of removal, or a
        // different note would be measured.
        ASSERT_TRUE(snapshot.mixedDelete && snapshot.movedToTrash);
        for (const QSize& size : pageSizes) {
            SCOPED_TRACE(std::string(mode == CleaningMode::full ? "full" : "safe") + " at " +
                         std::to_string(size.width()));
            const BuiltPage junk = built<CandidatesPage>(*model, AppSection::junk);
            expectWholeBar(junk, size);
            EXPECT_EQ(junk.bar->note()->text(), CandidatesPage::barNote(AppSection::junk, snapshot, mode));
            // Stricter than expectWholeBar(), which would let an ellipsis pass; here the full text
            // has to fit.
            EXPECT_FALSE(junk.bar->note()->isElided())
                << junk.bar->note()->shownLines().join('|').toStdString();
        }
    }
}
