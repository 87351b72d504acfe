/*
 * Builds treemap views from hand-made entries and a FolderMap whose sizes the tests load
 * themselves, so no disk is read. An entry's size comes from the entry or else from the map, and
 * sized entries become tiles in the order given. Clicks and menu actions on the tiles come back
 * through callbacks into the fixture's lists, where the tests read them; revealing a file goes to
 * a recording workspace instead. Sizes are loaded before the view gets its items, as an entry
 * without a size has no tile.
 */
#include "Spacewren/Design/FolderTreemap.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Services/ByteText.h"

#include "Support/App/RecordingWorkspace.h"

#include "Spacewren/Model/AppModel.h"
#include "Support/Units.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

// Answers with neither a listing nor sizes, so the map holds just what a test puts in with
// loadSizes. Tests that expect an entry to be unsized rely on this.
class NoSource : public FolderSource {
  public:
    std::optional<std::vector<Wrenbase::FolderEntry>>
    listFolder(const std::filesystem::path&) const override {
        return std::nullopt;
    }
    FolderSizes measureChildren(const std::filesystem::path&, const FolderSizes&,
                                std::stop_token) const override {
        return {};
    }
};

// The name is the last part of the path, so "/h/movie.mov" gives "movie.mov". If bytes are left
// out, the entry has no size of its own and depends on the map.
Wrenbase::FolderEntry entry(const std::string& path, bool isFolder, std::optional<std::int64_t> bytes = {},
                            bool readable = true) {
    Wrenbase::FolderEntry e;
    e.url = path;
    e.name = std::filesystem::path(path).filename().native();
    e.isFolder = isFolder;
    e.bytes = bytes;
    e.isReadable = readable;
    return e;
}

// The view gets the address of map, and its callbacks hold this, so a fixture must stay in place
// and outlive its views. The tests declare it before the view, which is therefore destroyed first.
struct Fixture {
    FolderMap map{"/h", std::make_shared<NoSource>(), std::nullopt, std::nullopt};
    std::vector<std::filesystem::path> opened;
    std::vector<std::string> kept;
    std::vector<std::string> trashed;

    std::unique_ptr<FolderTreemap> treemap(std::vector<Wrenbase::FolderEntry> items,
                                           QSize size = {800, 600}) {
        auto view = std::make_unique<FolderTreemap>(
            std::move(items), &map, [](const Wrenbase::FolderEntry&) { return 0x4F8FE8u; },
            [this](const std::filesystem::path& url) { opened.push_back(url); },
            [this](const Wrenbase::FolderEntry& e) { kept.push_back(e.id()); },
            [this](const Wrenbase::FolderEntry& e) { trashed.push_back(e.id()); });
        view->resize(size);
        // Shows the view as far as Qt is concerned, with layout and visibility as usual, but puts
        // no window on the screen.
        view->setAttribute(Qt::WA_DontShowOnScreen, true);
        view->show();
        return view;
    }
};

// A separator becomes "-", so one comparison checks the grouping of a menu as well as its order.
QStringList menuTitles(QMenu& menu) {
    QStringList titles;
    for (QAction* action : menu.actions()) {
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return titles;
}

// Titles are compared whole, with the "…" where there is one; the result is null if none matches.
QAction* action(QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions()) {
        if (a->text() == title) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

TEST(FolderTreemap, SizesComeFromTheEntryElseTheMapAndUnsizedEntriesAreDropped) {
    Fixture f;
    f.map.loadSizes({{"/h/a", 5 * GB}, {"/h/zero", 0}});
    // Two of the five survive: /h/a takes 5 GB from the map and the file brings its own 2 GB. One
    // entry has no size anywhere, and a size of 0 is dropped whether it comes from the map or the
    // entry. restCount leaves the dropped ones out too.
    const auto split =
        FolderTreemap::split({entry("/h/a", true), entry("/h/file", false, 2 * GB), entry("/h/missing", true),
                              entry("/h/zero", true), entry("/h/empty", false, 0)},
                             f.map.sizes());
    ASSERT_EQ(split.shown.size(), 2u);
    EXPECT_EQ(split.shown[0].item.id(), "/h/a");
    EXPECT_EQ(split.shown[0].bytes, 5 * GB);
    EXPECT_EQ(split.shown[1].bytes, 2 * GB);
    EXPECT_EQ(split.restCount, 0);

    // Nothing sized: an empty padded area.
    auto view = f.treemap({entry("/h/missing", true), entry("/h/zero", true)});
    EXPECT_TRUE(view->tiles().empty());
    // 800 × 600 less 24 on either side, 6 above and 14 below leaves 752 × 580.
    EXPECT_EQ(view->area(), QRectF(24, 6, 752, 580));
}

TEST(FolderTreemap, TheFirst120EntriesGetTilesAndTheRestOneGreyRemainderTile) {
    // 120 is the last count without a remainder, 121 leaves one entry over for the singular
    // wording, and 125 leaves five for the plural.
    for (int count : {120, 121, 125}) {
        Fixture f;
        std::vector<Wrenbase::FolderEntry> items;
        // An unsized entry among the rest does not count towards the remainder.
        items.push_back(entry("/h/unsized", true));
        for (int i = 0; i < count; ++i) {
            // Sizes rise with the index, so f0 is the smallest. That it still gets the first tile
            // shows that the given order is kept and that the remainder is what comes after the
            // 120th sized entry, not the smallest ones.
            items.push_back(entry("/h/f" + std::to_string(i), false, 1000 + i));
        }
        auto view = f.treemap(items);
        const auto tiles = view->tiles();
        SCOPED_TRACE(count);
        if (count == 120) {
            EXPECT_EQ(tiles.size(), 120u);
            EXPECT_EQ(view->remainderTile(), nullptr);
            continue;
        }
        ASSERT_EQ(tiles.size(), 121u);
        TreemapTile* rest = view->remainderTile();
        ASSERT_EQ(rest, tiles.back());
        std::int64_t restBytes = 0;
        // For 125 files these are numbers 120 to 124 with 1120 to 1124 bytes, 5610 together.
        for (int i = 120; i < count; ++i) {
            restBytes += 1000 + i;
        }
        EXPECT_EQ(rest->name(), FolderTreemap::remainderText(count - 120, restBytes));
        EXPECT_TRUE(rest->name().startsWith(
            QString::number(count - 120) +
            (count - 120 == 1 ? QStringLiteral(" more item · ") : QStringLiteral(" more items · "))))
            << rest->name().toStdString();
        EXPECT_FALSE(rest->bytes());
        EXPECT_EQ(rest->hex(), 0x8B8D8Fu);
        EXPECT_FALSE(rest->canOpen());
        EXPECT_EQ(rest->makeContextMenu(), nullptr);
        EXPECT_FALSE(rest->showsSize());
        EXPECT_EQ(rest->toolTipText(), rest->name());
        rest->clickAt(rest->innerRect().center());
        EXPECT_TRUE(f.opened.empty());
        EXPECT_EQ(tiles[0]->name(), QStringLiteral("f0"));
    }
}

TEST(FolderTreemap, FolderTilesOpenAndFileTilesDoNot) {
    // Nobody hands this object to the view, yet the reveal action ends up in its list, so it must
    // exist before that action is triggered.
    TestSupport::RecordingWorkspace workspace;
    Fixture f;
    f.map.loadSizes({{"/h/docs", 8 * GB}, {"/h/locked", 2 * GB}});
    // The last entry is a folder that cannot be read: its 2 GB still earn it a tile, but it
    // behaves like a file, with no "Open" and no reaction to a click.
    auto view = f.treemap(
        {entry("/h/docs", true), entry("/h/movie.mov", false, 4 * GB), entry("/h/locked", true, {}, false)});
    const auto tiles = view->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    TreemapTile* folder = tiles[0];
    TreemapTile* file = tiles[1];
    TreemapTile* locked = tiles[2];

    EXPECT_EQ(menuTitles(*folder->makeContextMenu()),
              (QStringList{"Open", "Reveal in File Manager", "-", "Always keep", "Move to Trash…"}));
    for (TreemapTile* tile : {file, locked}) {
        EXPECT_EQ(menuTitles(*tile->makeContextMenu()),
                  (QStringList{"Reveal in File Manager", "-", "Always keep", "Move to Trash…"}));
        EXPECT_FALSE(tile->canOpen());
        EXPECT_FALSE(tile->showsMiniature());
    }

    QTest::mouseClick(file, Qt::LeftButton, {}, file->innerRect().center().toPoint());
    QTest::mouseClick(locked, Qt::LeftButton, {}, locked->innerRect().center().toPoint());
    EXPECT_TRUE(f.opened.empty());
    // Near the corner, above the part where a miniature would start, so the click is meant for the
    // folder itself.
    QTest::mouseClick(folder, Qt::LeftButton, {}, folder->innerRect().topLeft().toPoint() + QPoint(3, 3));
    EXPECT_EQ(f.opened, std::vector<std::filesystem::path>{"/h/docs"});

    auto menu = file->makeContextMenu();
    action(*menu, "Reveal in File Manager")->trigger();
    action(*menu, "Always keep")->trigger();
    action(*menu, "Move to Trash…")->trigger();
    EXPECT_EQ(workspace.revealed, QStringList{"/h/movie.mov"});
    EXPECT_EQ(f.kept, std::vector<std::string>{"/h/movie.mov"});
    EXPECT_EQ(f.trashed, std::vector<std::string>{"/h/movie.mov"});

    // Accessibility: a button only where a click opens.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(folder)->role(), QAccessible::Button);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(file)->role(), QAccessible::StaticText);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(file)->text(QAccessible::Name),
              QStringLiteral("movie.mov, ") + formatBytes(4 * GB));
    EXPECT_EQ(file->toolTipText(), QStringLiteral("movie.mov · ") + formatBytes(4 * GB));
}

TEST(FolderTreemap, MiniatureShowsSubFoldersAndOpensThem) {
    Fixture f;
    f.map.loadSizes({{"/h/big", 10 * GB}, {"/h/big/a", 6 * GB}, {"/h/big/b", 2 * GB}});
    auto view = f.treemap({entry("/h/big", true)});
    TreemapTile* tile = view->tiles().at(0);
    ASSERT_TRUE(tile->showsMiniature());
    const auto cells = tile->miniature();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].url, std::filesystem::path("/h/big/a"));
    // The sub-folders add up to less than the folder: part of the area stays empty.
    const QRectF r = tile->innerRect();
    const double area = (r.width() - 8) * (r.height() - 36);
    const double covered = [&] {
        double sum = 0;
        for (const auto& c : cells) {
            // Each cell is drawn 2 smaller than its share both ways, so that is added back.
            // Sub-folders of 6 and 2 GB in a folder of 10 GB then cover 8 / 10 = 0.8 of the area.
            sum += (c.rect.width() + 2) * (c.rect.height() + 2);
        }
        return sum;
    }();
    EXPECT_NEAR(covered / area, 0.8, 0.02);
    EXPECT_GE(cells[0].rect.top(), r.top() + 32);
    tile->clickAt(cells[1].rect.center());
    EXPECT_EQ(f.opened, std::vector<std::filesystem::path>{"/h/big/b"});

    // Follows the map: new sizes resize the tiles, and hover survives because the tile is kept.
    tile->setHovering(true);
    // This load replaces the earlier sizes: /h/big keeps its 10 GB, but a and b are gone, which
    // empties the miniature.
    f.map.loadSizes({{"/h/big", 10 * GB}, {"/h/other", 10 * GB}});
    view->setItems({entry("/h/big", true), entry("/h/other", true)});
    ASSERT_EQ(view->tiles().size(), 2u);
    // The same tile object serves /h/big again, so the pointer taken before setItems can still be
    // used.
    EXPECT_EQ(view->tiles()[0], tile);
    EXPECT_TRUE(tile->isHovering());
    EXPECT_TRUE(tile->miniature().empty()); // its sub-folders are no longer known
}

TEST(FolderTreemap, LabelsAndMiniaturesFollowTheTileSize) {
    struct Case {
        QSize size; // the whole view; one tile fills the area
        bool label, sizeLine, miniature;
    };
    // Area = size less 48 × 20; the drawn tile is 2 smaller again.
    const Case cases[] = {
        {{48 + 93, 20 + 75}, true, true, true},    // 91 × 73
        {{48 + 92, 20 + 75}, true, true, false},   // 90 wide
        {{48 + 93, 20 + 74}, true, true, false},   // 72 high
        {{48 + 59, 20 + 43}, true, true, false},   // 57 × 41
        {{48 + 59, 20 + 42}, true, false, false},  // 40 high: name only
        {{48 + 58, 20 + 42}, false, false, false}, // 56 wide
        {{48 + 59, 20 + 26}, false, false, false}, // 24 high
    };
    // The cases step over each limit by one: the miniature needs more than 90 × 72, the size line
    // more than 40 in height, and the label more than 56 in width.
    for (const Case& c : cases) {
        Fixture f;
        // The sub-folder gives the miniature something to show, so the tile's size alone decides
        // whether it appears.
        f.map.loadSizes({{"/h/d", GB}, {"/h/d/x", GB / 2}});
        auto view = f.treemap({entry("/h/d", true)}, c.size);
        TreemapTile* tile = view->tiles().at(0);
        SCOPED_TRACE(tile->innerRect().width());
        SCOPED_TRACE(tile->innerRect().height());
        EXPECT_EQ(tile->showsLabel(), c.label);
        EXPECT_EQ(tile->showsSize(), c.sizeLine);
        EXPECT_EQ(tile->showsMiniature(), c.miniature);
    }
}

TEST(FolderTreemap, HoverRaisesFillAndBorder) {
    Fixture f;
    auto view = f.treemap({entry("/h/f", false, GB)}, {200, 120});
    TreemapTile* tile = view->tiles().at(0);
    // The view of 200 × 120 gives a tile of 150 × 98, so a point 20 below the centre is well
    // inside and clear of the border.
    const QPoint inside = tile->innerRect().center().toPoint() + QPoint(0, 20);
    const QRgb before = tile->grab().toImage().pixel(inside);
    tile->setHovering(true);
    const QRgb hovered = tile->grab().toImage().pixel(inside);
    tile->setHovering(false);
    // The hovered fill lies closer to the tile colour.
    const auto distance = [](QRgb pixel) {
        // A colour that hides the widget of the same name; the sum of the channel differences is 0
        // when the pixel has exactly this colour.
        const QColor tile = hexColor(0x4F8FE8);
        return std::abs(qRed(pixel) - tile.red()) + std::abs(qGreen(pixel) - tile.green()) +
               std::abs(qBlue(pixel) - tile.blue());
    };
    EXPECT_LT(distance(hovered), distance(before));
    // Hovering must leave no trace: the pixel returns to exactly its earlier value.
    EXPECT_EQ(tile->grab().toImage().pixel(inside), before);
    view->grab().save(QStringLiteral("folder-treemap-test.png"));
}
