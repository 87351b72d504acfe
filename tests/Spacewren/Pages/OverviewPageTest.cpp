/*
 * Drives the overview page and its parts through the model: a test sets the model's state, or
 * starts a scan and feeds events into the engine's scan sinks, and then reads what the card,
 * tiles, legend, bar, health row and header show. The way back is checked too, as clicks and keys
 * are expected to change the model's section, onboarding or scan. The card's look depends only on
 * the arguments of look(), so it is tested as a table without a widget. Where a change may reach
 * the widgets later, the tests wait with settle() or waitFor().
 */
#include "PageFixture.h"

#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/HeaderView.h"
#include "Spacewren/Design/LegendView.h"
#include "Spacewren/Design/PixelBarView.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Pages/HealthRow.h"
#include "Spacewren/Pages/OverviewPage.h"
#include "Spacewren/Pages/QuickTile.h"
#include "Spacewren/Pages/RecommendationCard.h"

#include "Wrenbase/Cancelled.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <algorithm>

using namespace Spacewren;
using Wrenbase::Category;
using Wrenbase::CleanupKind;
using Wrenbase::Suggestion;

namespace {

class OverviewPageTest : public TestSupport::PageFixture {
  protected:
    std::unique_ptr<OverviewPage> page() { return pageOver<OverviewPage>(); }

    // The message is the same for each kind, so the table below can tell a detail taken from the
    // suggestion from one the card words itself.
    static Suggestion suggestion(CleanupKind kind, std::int64_t bytes, std::optional<std::string> action) {
        return Suggestion{kind, bytes, "A sentence.", std::move(action)};
    }
};

TEST_F(OverviewPageTest, RecommendationCardLooks) {
    using Slot = RecommendationCard::Slot;
    const auto trash = suggestion(CleanupKind::trash, 3'000'000'000, "Empty Trash");
    const auto developer = suggestion(CleanupKind::aiModels, 12'000'000'000, "Review");
    const auto tidy = suggestion(CleanupKind::appCaches, 0, std::nullopt);
    // Differs from tidy only in its message, which is the card's headline with a full stop added.
    // The detail is expected to be empty then, so a plain comparison of message and headline would
    // not be enough.
    const Suggestion tidyAgain{CleanupKind::appCaches, 0, "Your computer looks tidy.", std::nullopt};
    struct Case {
        const char* name;
        // Passed to look() in this order. The rows show what takes precedence: a stopped scan
        // hides the suggestion, and a running removal puts the dots where a button would be.
        bool scanning, working, scanned, stopped;
        std::optional<Suggestion> suggestion;
        bool unreadable;
        std::uint32_t accent;
        std::string symbol;
        QString eyebrow, headline, detail;
        Slot slot;
        QString button;
    };
    const QString measuring =
        QStringLiteral("Measuring every folder in your home. This takes about a minute.");
    // Two rows have closed folders. With 12 GB to clear the suggestion is shown all the same; with
    // 0 bytes the card asks for access instead of calling the computer tidy. Sizes are in decimal
    // units, so 3'000'000'000 bytes read as 3.0 GB.
    const std::vector<Case> cases = {
        {"before any scan", false, false, false, false, std::nullopt, false, 0xF0883E, "sparkles",
         "Recommended", "Ready", "", Slot::none, ""},
        {"scanning", true, false, false, false, std::nullopt, false, 0xF0883E, "sparkles", "Recommended",
         "Looking for things you can clear", measuring, Slot::dots, ""},
        {"trash suggestion", false, false, true, false, trash, false, 0xE5484D, "trash.fill", "Recommended",
         "3.0 GB can go", "A sentence.", Slot::perform, "Empty Trash"},
        {"removal running", false, true, true, false, trash, false, 0xE5484D, "trash.fill", "Recommended",
         "3.0 GB can go", "A sentence.", Slot::dots, ""},
        {"developer suggestion, some folders closed", false, false, true, false, developer, true, 0x5BDB75,
         "hammer.fill", "Recommended", "12.0 GB can go", "A sentence.", Slot::perform, "Review"},
        {"tidy", false, false, true, false, tidy, false, 0x5BDB75, "checkmark.seal.fill", "All clear",
         "Your computer looks tidy", "A sentence.", Slot::none, ""},
        {"tidy, the message repeating the headline", false, false, true, false, tidyAgain, false, 0x5BDB75,
         "checkmark.seal.fill", "All clear", "Your computer looks tidy", "", Slot::none, ""},
        {"closed folders, nothing to do", false, false, true, false, tidy, true, 0xF0883E, "lock.fill",
         "Recommended", "Some folders were closed", "A sentence.", Slot::grantAccess,
         "Turn On Full Disk Access"},
        // A stopped scan gives no verdict, whatever its partial sizes suggested.
        {"stopped scan", false, false, false, true, tidy, false, 0xF0883E, "arrow.clockwise", "Scan stopped",
         "The scan stopped before it finished.", "A recommendation needs the full scan.", Slot::rescan,
         "Rescan"},
        {"stopped scan, removal running", false, true, false, true, trash, false, 0xF0883E, "arrow.clockwise",
         "Scan stopped", "The scan stopped before it finished.", "A recommendation needs the full scan.",
         Slot::dots, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look =
            RecommendationCard::look(c.scanning, c.working, c.scanned, c.stopped, c.suggestion, c.unreadable);
        EXPECT_EQ(look.accent, c.accent);
        EXPECT_EQ(look.glyphSymbol, c.symbol);
        EXPECT_EQ(look.eyebrow, c.eyebrow);
        EXPECT_EQ(look.headline, c.headline);
        EXPECT_EQ(look.detail, c.detail);
        EXPECT_EQ(look.slot, c.slot);
        EXPECT_EQ(look.buttonTitle, c.button);
    }
}

TEST_F(OverviewPageTest, CardButtonsActThroughTheModel) {
    model->setHasScanned(true);
    model->setSuggestion(suggestion(CleanupKind::trash, 1'000, "Empty Trash"));
    RecommendationCard card(*model);
    // An ASSERT, because the next lines go through the pointer: button() is null when the slot
    // holds no button, as it is during the scan below.
    ASSERT_NE(card.button(), nullptr);
    EXPECT_EQ(card.button()->text(), QStringLiteral("Empty Trash"));
    card.button()->click();
    // The click is expected to ask for a confirmation through this flag.
    EXPECT_TRUE(model->confirmEmptyTrash());

    model->setUnreadable({Category::documents});
    // Nothing to clear and one closed folder: the same state as the table's row with the lock, so
    // the button now grants access.
    model->setSuggestion(suggestion(CleanupKind::appCaches, 0, std::nullopt));
    settle();
    ASSERT_NE(card.button(), nullptr);
    EXPECT_EQ(card.eyebrowLabel()->text(), QStringLiteral("Recommended"));
    EXPECT_EQ(card.glyph()->symbol(), "lock.fill");
    card.button()->click();
    EXPECT_EQ(openedSettings, (std::vector<QString>{QStringLiteral("FullDiskAccess")}));
    EXPECT_EQ(model->onboarding(), Onboarding::accessOnly);

    // Read without settle(), so the card has to follow at once. The closed folder and the
    // suggestion are still set, and scanning outranks them.
    model->setIsScanning(true);
    EXPECT_EQ(card.button(), nullptr);
    EXPECT_TRUE(card.dots()->isVisibleTo(&card));
    EXPECT_EQ(card.headlineLabel()->text(), QStringLiteral("Looking for things you can clear"));
}

// Stopped with a few categories measured: the card says so and its Rescan starts a new scan.
TEST_F(OverviewPageTest, AStoppedScanLeavesTheCardWithRescan) {
    // This card stands apart from the page and follows the same model. The page serves only the
    // optional picture.
    RecommendationCard card(*model);
    auto shown = page();
    model->startScan();
    // at(0) is the sink that startScan() opened, and at() throws if there is none. Two categories
    // arrive and the test never finishes the sink, so the scan is still running when it is
    // stopped.
    engine.scanSinks.at(0).send({Wrenbase::ScanEvent::CategorySize{Category::apps, 10}});
    engine.scanSinks.at(0).send({Wrenbase::ScanEvent::CategorySize{Category::trash, 0}});
    settle();
    model->stopWork();
    ASSERT_TRUE(waitFor([&] { return !model->isScanning(); }));
    settle();
    EXPECT_EQ(card.eyebrowLabel()->text(), QStringLiteral("Scan stopped"));
    EXPECT_EQ(card.headlineLabel()->text(), QStringLiteral("The scan stopped before it finished."));
    ASSERT_NE(card.button(), nullptr);
    EXPECT_EQ(card.button()->text(), QStringLiteral("Rescan"));
    // Runs only when the variable names a folder; without it no picture is saved here.
    if (const QString folder = qEnvironmentVariable("SPACEWREN_TEST_SHOTS"); !folder.isEmpty()) {
        shown->grab().save(QDir(folder).filePath(QStringLiteral("overview-stopped-scan.png")));
    }
    card.button()->click();
    EXPECT_EQ(engine.scanSinks.size(), 2u);
    EXPECT_TRUE(model->isScanning());
    EXPECT_EQ(card.headlineLabel()->text(), QStringLiteral("Looking for things you can clear"));
}

// The tiles before, during and after a scan, with and without access, on both editions.
TEST_F(OverviewPageTest, QuickTiles) {
    // Both the fixture's answer and the model's own state say there is no access, and they are set
    // before the page is built, so the tiles start from it.
    access = false;
    model->setHasAccess(false);
    auto shown = page();
    QuickTile* trash = shown->tile(AppSection::trash);
    QuickTile* large = shown->tile(AppSection::largeFiles);
    // Before any scan: the Trash asks for access, the others show the dash.
    EXPECT_TRUE(trash->isLocked());
    EXPECT_TRUE(trash->showsCorner());
    EXPECT_EQ(large->valueText(), QStringLiteral("—"));
    EXPECT_FALSE(large->showsCorner());
    large->setHovering(true);
    EXPECT_TRUE(large->showsCorner());

    trash->click();
    EXPECT_EQ(model->onboarding(), Onboarding::accessOnly);
    EXPECT_EQ(model->section(), AppSection::overview);
    large->click();
    EXPECT_EQ(model->section(), AppSection::largeFiles);

    // While a scan runs no tile is locked and unmeasured sections show the dots.
    model->setIsScanning(true);
    // Access is still missing here, so it is the running scan that lifts the lock.
    EXPECT_FALSE(trash->isLocked());
    EXPECT_TRUE(trash->isMeasuring());
    EXPECT_TRUE(shown->tile(AppSection::developer)->isMeasuring());

    // After a scan that could not measure the Trash: locked again; an empty section says it found nothing.
    model->setIsScanning(false);
    model->setHasScanned(true);
    // The categories hold no size for the Trash and access is still missing. The value stays empty
    // rather than saying that nothing was found, because the Trash was never measured.
    EXPECT_TRUE(trash->isLocked());
    EXPECT_EQ(trash->valueText(), QString());
    EXPECT_EQ(shown->tile(AppSection::installers)->valueText(), QStringLiteral("Nothing found"));
    const auto heard = [](QuickTile* tile) {
        return QAccessible::queryAccessibleInterface(tile)->text(QAccessible::Name);
    };
    EXPECT_EQ(heard(trash), QStringLiteral("Trash, Allow access"));
    EXPECT_EQ(heard(shown->tile(AppSection::installers)), QStringLiteral("Installers, Nothing found"));
    model->setCategories({{Category::trash, 2'000'000'000}});
    // A measured size is enough to unlock the tile, though access is still false.
    EXPECT_FALSE(trash->isLocked());
    EXPECT_EQ(trash->valueText(), QStringLiteral("2.0 GB"));
    // A reader hears the tile's section with its size.
    EXPECT_EQ(heard(trash), QStringLiteral("Trash, 2.0 GB"));

    // The App Store edition never locks.
    model->setCategories({});
    engine.distributionValue = Wrenbase::Distribution::appStore;
    EXPECT_FALSE(shown->isTileLocked(AppSection::trash));
}

TEST_F(OverviewPageTest, CategoriesOpenTheirSectionsOrAskForAccess) {
    auto shown = page();
    model->setUnreadable({Category::music});
    struct Case {
        Category category;
        Wrenbase::Distribution distribution;
        std::optional<AppSection> opens; // none with `asks` false: nothing happens
        bool asks;
    };
    const auto direct = Wrenbase::Distribution::direct;
    const auto appStore = Wrenbase::Distribution::appStore;
    const std::vector<Case> cases = {
        {Category::photos, direct, AppSection::largeFiles, false},
        {Category::movies, direct, AppSection::largeFiles, false},
        {Category::caches, direct, AppSection::junk, false},
        {Category::developer, direct, AppSection::developer, false},
        {Category::apps, direct, AppSection::uninstaller, false},
        {Category::systemData, direct, AppSection::systemData, false},
        {Category::music, direct, std::nullopt, true},
        {Category::apps, appStore, std::nullopt, false},
        {Category::systemData, appStore, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.category));
        engine.distributionValue = c.distribution;
        // Put back for each row, since a section or a request for access left by the row before
        // would fail a row that expects neither.
        model->setSection(AppSection::overview);
        model->setOnboarding(std::nullopt);
        // openCategory() returns the action instead of running it. An empty function means that
        // the category leads nowhere, which is what the App Store rows expect.
        const auto action = shown->openCategory(c.category);
        EXPECT_EQ(static_cast<bool>(action), c.opens.has_value() || c.asks);
        if (action) {
            action();
        }
        EXPECT_EQ(model->section(), c.opens.value_or(AppSection::overview));
        EXPECT_EQ(model->onboarding().has_value(), c.asks);
    }
}

TEST_F(OverviewPageTest, FocusFollowsTheBarAndTheLegend) {
    auto shown = page();
    shown->legendHover(Category::photos, true);
    shown->legendHover(Category::movies, true);
    shown->legendHover(Category::photos, false); // the late leave of the first entry
    // The next cell can be entered before the last one reports its leave, so a leave may clear the
    // focus only when it names the category that holds it.
    EXPECT_EQ(shown->focusCategory(), Category::movies);
    EXPECT_TRUE(shown->legend()->cell(Category::movies)->isFocused());
    shown->legendHover(Category::movies, false);
    EXPECT_EQ(shown->focusCategory(), std::nullopt);

    // The bar reports the category under the pointer, and none once the pointer leaves.
    model->setVolume({1'000'000'000'000, 500'000'000'000});
    model->setCategories({{Category::apps, 400'000'000'000}});
    shown->show();
    settle();
    PixelBarView* bar = shown->bar();
    // A point 4 px from the left and bottom edges lies on the first cells, where Apps, the only
    // category with a size, begins. The bar's height can be relied on only after show() and
    // settle().
    bar->hoverAt(QPointF(4, bar->height() - 4));
    EXPECT_EQ(shown->focusCategory(), Category::apps);
    EXPECT_TRUE(shown->legend()->cell(Category::apps)->isFocused());
    bar->hoverEnded();
    EXPECT_EQ(shown->focusCategory(), std::nullopt);
}

TEST_F(OverviewPageTest, HealthRowAndHeaderFollowTheScan) {
    auto shown = page();
    EXPECT_FALSE(shown->healthRow()->isVisibleTo(shown.get()));
    // 500 GB with 1 GB free: little enough to fill the space item and give it an action, which
    // leads to the junk section.
    model->setVolume({500'000'000'000, 1'000'000'000});
    model->setHasScanned(true);
    ASSERT_TRUE(shown->healthRow()->isVisibleTo(shown.get()));
    const auto items = shown->healthRow()->items();
    ASSERT_EQ(items.size(), 2u); // access, free space
    EXPECT_EQ(items[0]->check().id, QStringLiteral("access"));
    EXPECT_FALSE(items[0]->isFilled());
    EXPECT_FALSE(items[0]->isEnabled()); // no action while access is there
    EXPECT_FALSE(items[0]->toolTip().isEmpty());
    EXPECT_EQ(items[1]->check().id, QStringLiteral("space"));
    EXPECT_TRUE(items[1]->isFilled());
    EXPECT_TRUE(items[1]->isEnabled());
    items[1]->click();
    settle();
    EXPECT_EQ(model->section(), AppSection::junk);

    // A scan hides the row; the header offers Stop, which stops it.
    model->startScan();
    ASSERT_TRUE(model->isScanning());
    EXPECT_FALSE(shown->healthRow()->isVisibleTo(shown.get()));
    HeaderView* header = shown->header()->header();
    EXPECT_TRUE(header->showsStop());
    header->button()->click();
    ASSERT_FALSE(engine.scanSinks.empty());
    EXPECT_TRUE(engine.scanSinks.back().stopToken().stop_requested());
    // The click only asks for a stop through the token. The scan ends once the engine reports
    // Cancelled, which the test does here in the engine's place.
    engine.scanSinks.back().fail(std::make_exception_ptr(Wrenbase::Cancelled()));
    ASSERT_TRUE(waitFor([&] { return !model->isScanning(); }));
    EXPECT_FALSE(header->showsStop());
    // The model's notice shows in the header.
    EXPECT_TRUE(header->noticeText().contains(
        QStringLiteral("Scan stopped. Sizes so far are shown; rescan for the full picture.")));
    EXPECT_FALSE(shown->volumeLabel()->text().isEmpty());
}

TEST_F(OverviewPageTest, Screenshot) {
    model->setVolume({1'000'000'000'000, 380'000'000'000});
    model->setCategories({{Category::apps, 120'000'000'000},
                          {Category::developer, 90'000'000'000},
                          {Category::photos, 60'000'000'000},
                          {Category::caches, 20'000'000'000},
                          {Category::trash, 3'000'000'000}});
    model->setHasScanned(true);
    model->setSuggestion(suggestion(CleanupKind::appCaches, 14'000'000'000, "Clear caches"));
    auto shown = page();
    shown->show();
    settle();
    EXPECT_FALSE(screenshot(*shown, QStringLiteral("overview-page")).isEmpty());
}

} // namespace

// With the keyboard: the arrows move between the tiles, Return opens the tile's section.
TEST_F(OverviewPageTest, TheArrowsMoveBetweenTheTilesAndReturnOpensOne) {
    FocusRing::install();
    model->setHasScanned(true);
    auto shown = page();
    // Shown and settled before the first key, because a widget takes the keyboard focus only in
    // the active window and the tiles need their laid-out positions for the sort.
    shown->show();
    settle();
    QList<QuickTile*> tiles = shown->findChildren<QuickTile*>();
    ASSERT_GE(tiles.size(), 2);
    // findChildren() goes by the object tree, while the arrows go by place on the screen, so the
    // tiles are sorted from left to right.
    std::sort(tiles.begin(), tiles.end(), [](QuickTile* a, QuickTile* b) { return a->x() < b->x(); });
    tiles[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tiles[0], Qt::Key_Right);
    EXPECT_TRUE(tiles[1]->hasFocus());
    QTest::keyClick(tiles[1], Qt::Key_Left);
    EXPECT_TRUE(tiles[0]->hasFocus());
    // There is nothing to the left of the first tile, so the focus stays and does not wrap round
    // to the last one.
    QTest::keyClick(tiles[0], Qt::Key_Left);
    EXPECT_TRUE(tiles[0]->hasFocus());
    QTest::keyClick(tiles[0], Qt::Key_Right);
    QTest::keyClick(tiles[1], Qt::Key_Return);
    EXPECT_EQ(model->section(), tiles[1]->section());
}
