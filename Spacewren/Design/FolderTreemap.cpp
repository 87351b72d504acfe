/*
 * Shows a folder's items as tiles whose areas follow their sizes. rebuild() is the centre: it runs
 * at construction, on new items, on resizing and when the FolderMap reports new sizes, and it
 * turns items into sized entries with split(), places them with Treemap::layout() and reuses tiles
 * by entry id. A tile holds its own copy of what it draws and derives its small inner cells on
 * demand, so painting, clicks and tooltips work from the same geometry. Clicks and menu choices
 * travel back through the handlers given to the FolderTreemap.
 */
#include "Spacewren/Design/FolderTreemap.h"

#include "Spacewren/Design/CandidateRow.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include "Spacewren/Services/ByteText.h"
#include "Wrenbase/Scan/Treemap.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace Spacewren {

namespace {

QRectF toRect(const Wrenbase::Treemap::Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// Tiles read as buttons to assistive technology only when a click opens them.
class TileAccessible : public QAccessibleWidget {
  public:
    // The casts of widget() in this class rely on the factory below, which creates the object for
    // a TreemapTile alone.
    explicit TileAccessible(TreemapTile* tile) : QAccessibleWidget(tile) {}
    QAccessible::Role role() const override {
        return static_cast<TreemapTile*>(widget())->canOpen() ? QAccessible::Button : QAccessible::StaticText;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return static_cast<TreemapTile*>(widget())->accessibilityText();
        }
        return QAccessibleWidget::text(kind);
    }
    // Reported as a leaf: the miniature cells are painted, not widgets, and are not offered as
    // children.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* tileAccessibleFactory(const QString& className, QObject* object) {
    // Qt passes the class name from the meta-object, so this string must follow a rename of the
    // class or its namespace. Returning null leaves other objects to the remaining factories.
    if (className == QLatin1String("Spacewren::TreemapTile") && object && object->isWidgetType()) {
        return new TileAccessible(static_cast<TreemapTile*>(object));
    }
    return nullptr;
}

void installTileAccessibility() {
    // Initialising a function-local static happens once, so the tile constructor can call this
    // freely and the factory is registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(tileAccessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

TreemapTile::TreemapTile(QString name, std::optional<std::int64_t> bytes, std::uint32_t hex, bool canOpen,
                         std::vector<Child> children,
                         std::function<void(std::optional<std::filesystem::path>)> onOpen, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), bytes_(bytes), hex_(hex), canOpen_(canOpen),
      children_(std::move(children)), onOpen_(std::move(onOpen)) {
    installTileAccessibility();
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
}

void TreemapTile::setRect(const QRectF& rect) {
    rect_ = rect;
    // The widget takes the smallest whole-pixel rectangle around the frame, while rect_ keeps the
    // fractions for drawing. A frame at (10.4, 5.6) of 50.3 by 30.2 gives a widget at (10, 5) of
    // 51 by 31.
    setGeometry(rect.toAlignedRect());
    update();
}

void TreemapTile::setContent(QString name, std::optional<std::int64_t> bytes, std::uint32_t hex, bool canOpen,
                             std::vector<Child> children) {
    // The open handler and menu factory are not touched here; they carry the entry too, so
    // rebuild() replaces them right after.
    name_ = std::move(name);
    bytes_ = bytes;
    hex_ = hex;
    canOpen_ = canOpen;
    children_ = std::move(children);
    update();
}

void TreemapTile::setOnOpen(std::function<void(std::optional<std::filesystem::path>)> onOpen) {
    onOpen_ = std::move(onOpen);
}

void TreemapTile::setMenuFactory(std::function<std::unique_ptr<QMenu>()> factory) {
    menuFactory_ = std::move(factory);
}

void TreemapTile::setHovering(bool hovering) {
    if (hovering_ != hovering) {
        hovering_ = hovering;
        update();
    }
}

QRectF TreemapTile::innerRect() const {
    // Drawn relative to the widget, which sits at the frame's whole-pixel origin.
    const QPointF origin = rect_.topLeft() - QPointF(geometry().topLeft());
    return QRectF(origin, rect_.size()).adjusted(1, 1, -1, -1);
}

bool TreemapTile::showsLabel() const {
    const QRectF r = innerRect();
    // Strict limits on the inner size: 57 by 25 gets a label, 56 by 25 does not.
    return r.width() > 56 && r.height() > 24;
}

bool TreemapTile::showsSize() const {
    // A tile without bytes shows no second line. The remainder tile depends on this, as its name
    // already contains the size.
    return showsLabel() && bytes_ && innerRect().height() > 40;
}

bool TreemapTile::showsMiniature() const {
    const QRectF r = innerRect();
    // Also guards miniature(), which reads bytes_ without a further check.
    return canOpen_ && bytes_ && r.width() > 90 && r.height() > 72;
}

std::vector<TreemapTile::MiniatureCell> TreemapTile::miniature() const {
    std::vector<MiniatureCell> cells;
    if (!showsMiniature()) {
        return cells;
    }
    const QRectF r = innerRect();
    // Children past the limit get no cell; their bytes end up in the empty space added below.
    const std::size_t count = std::min(children_.size(), FolderTreemap::miniatureLimit);
    std::vector<double> values;
    double sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
        values.push_back(static_cast<double>(children_[k].bytes));
        sum += static_cast<double>(children_[k].bytes);
    }
    // Space the sub-folders do not account for stays empty.
    if (sum < static_cast<double>(*bytes_)) {
        // A tile of 100 bytes with children of 40 and 30 lays out 40, 30 and 30. The last
        // rectangle is not turned into a cell, as the loop stops at count. When the children add
        // up to the tile's bytes or more, no filler is added.
        values.push_back(static_cast<double>(*bytes_) - sum);
    }
    const std::vector<Wrenbase::Treemap::Rect> rects =
        Wrenbase::Treemap::layout(values, {4, 32, r.width() - 8, r.height() - 36});
    for (std::size_t k = 0; k < count && k < rects.size(); ++k) {
        // Shrunk by one on each side for the gaps, then moved to widget coordinates so that mouse
        // positions can be tested directly.
        const QRectF cr = toRect(rects[k]).adjusted(1, 1, -1, -1).translated(r.topLeft());
        // Slivers are dropped here, so they are neither drawn nor clickable, and a click there
        // counts for the tile itself.
        if (cr.width() > 4 && cr.height() > 4) {
            cells.push_back({children_[k].url, children_[k].bytes, cr, cr.width() > 64 && cr.height() > 20});
        }
    }
    return cells;
}

QString TreemapTile::toolTipText() const {
    return bytes_ ? name_ + QStringLiteral(" · ") + formatBytes(*bytes_) : name_;
}

QString TreemapTile::accessibilityText() const {
    return bytes_ ? name_ + QStringLiteral(", ") + formatBytes(*bytes_) : name_;
}

std::unique_ptr<QMenu> TreemapTile::makeContextMenu() const {
    // The caller owns the menu. Without a factory, as on the remainder tile, the result is null
    // and a right click shows nothing.
    return menuFactory_ ? menuFactory_() : nullptr;
}

// The result points into the vector passed in, so callers must keep that vector in a variable
// while they use it.
const TreemapTile::MiniatureCell* TreemapTile::cellAt(const std::vector<MiniatureCell>& cells,
                                                      QPointF point) const {
    for (const MiniatureCell& cell : cells) {
        if (cell.rect.contains(point)) {
            return &cell;
        }
    }
    return nullptr;
}

// A cell opens its own folder. Elsewhere on an openable tile, nullopt is passed, which the handler
// from rebuild() reads as the tile's own entry. A tile that cannot be opened has no cells either,
// so a click on it does nothing.
void TreemapTile::clickAt(QPointF point) {
    const std::vector<MiniatureCell> cells = miniature();
    if (const MiniatureCell* cell = cellAt(cells, point)) {
        onOpen_(cell->url);
    } else if (canOpen_) {
        onOpen_(std::nullopt);
    }
}

void TreemapTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = innerRect();
    const QColor color = hexColor(hex_);
    QPainterPath shape;
    shape.addRoundedRect(r, 4, 4);
    painter.fillPath(shape, withOpacity(color, hovering_ ? 0.38 : 0.24));
    painter.setPen(QPen(withOpacity(color, hovering_ ? 0.95 : 0.4), 1));
    // The half-pixel inset keeps the one-pixel outline within the filled shape, and the radius
    // shrinks from 4 to 3.5 to stay parallel to it.
    painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);

    const QFont nameFont = systemFont(10);
    for (const MiniatureCell& cell : miniature()) {
        QPainterPath cellShape;
        cellShape.addRoundedRect(cell.rect, 3, 3);
        painter.fillPath(cellShape, withOpacity(color, 0.22));
        if (cell.showsName) {
            painter.setFont(nameFont);
            painter.setPen(Theme::textTertiary());
            const QRectF text = cell.rect.adjusted(4, 2, -4, -2);
            const QString name = QFile::decodeName(cell.url.filename().c_str());
            painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                             QFontMetricsF(nameFont).elidedText(name, Qt::ElideMiddle, text.width()));
        }
    }

    if (showsLabel()) {
        const QRectF text = r.adjusted(6, 4, -6, -4);
        const QFont titleFont = systemFont(11.5, QFont::DemiBold);
        const QFontMetricsF titleMetrics(titleFont);
        painter.setFont(titleFont);
        painter.setPen(Theme::text());
        painter.drawText(QRectF(text.left(), text.top(), text.width(), titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignTop,
                         titleMetrics.elidedText(name_, Qt::ElideMiddle, text.width()));
        if (showsSize()) {
            const QFont sizeFont = systemFont(10.5);
            const QFontMetricsF sizeMetrics(sizeFont);
            painter.setFont(sizeFont);
            painter.setPen(Theme::textTertiary());
            // Placed one unit below the title using the title's measured height, so the two lines
            // keep apart if either font changes.
            painter.drawText(QRectF(text.left(), text.top() + titleMetrics.height() + 1, text.width(),
                                    sizeMetrics.height()),
                             Qt::AlignLeft | Qt::AlignTop,
                             sizeMetrics.elidedText(formatBytes(*bytes_), Qt::ElideMiddle, text.width()));
        }
    }
}

void TreemapTile::enterEvent(QEnterEvent*) {
    setHovering(true);
}

void TreemapTile::leaveEvent(QEvent*) {
    setHovering(false);
}

void TreemapTile::mousePressEvent(QMouseEvent* event) {
    clicks_.press(*event);
    event->accept();
}

void TreemapTile::mouseReleaseEvent(QMouseEvent* event) {
    // Press and release both go to clicks_, which judges from the pair whether it was a click; a
    // release by itself opens nothing.
    const bool click = clicks_.release(*event, *this);
    event->accept();
    if (click) {
        clickAt(event->position());
    }
}

void TreemapTile::contextMenuEvent(QContextMenuEvent* event) {
    if (std::unique_ptr<QMenu> menu = makeContextMenu()) {
        menu->exec(event->globalPos());
    }
}

bool TreemapTile::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::vector<MiniatureCell> cells = miniature();
        QString text = toolTipText();
        // The cell under the pointer takes precedence over the tile, using the same geometry as a
        // click, so the tooltip names what a click would open.
        if (const MiniatureCell* cell = cellAt(cells, help->pos())) {
            text =
                tr("%1 · %2").arg(QFile::decodeName(cell->url.filename().c_str()), formatBytes(cell->bytes));
        }
        QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

FolderTreemap::FolderTreemap(std::vector<Wrenbase::FolderEntry> items, FolderMap* map,
                             std::function<std::uint32_t(const Wrenbase::FolderEntry&)> hex,
                             std::function<void(const std::filesystem::path&)> onOpen,
                             std::function<void(const Wrenbase::FolderEntry&)> onKeep,
                             std::function<void(const Wrenbase::FolderEntry&)> onTrash, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), map_(map), hex_(std::move(hex)), onOpen_(std::move(onOpen)),
      onKeep_(std::move(onKeep)), onTrash_(std::move(onTrash)), canvas_(new QWidget(this)) {
    // The map may be null: sizes then come from the entries alone and the tiles have no miniature
    // cells.
    if (map_) {
        connect(map_, &FolderMap::sizesChanged, this, &FolderTreemap::rebuild);
    }
    rebuild();
}

void FolderTreemap::setItems(std::vector<Wrenbase::FolderEntry> items) {
    items_ = std::move(items);
    rebuild();
}

FolderTreemap::Split FolderTreemap::split(const std::vector<Wrenbase::FolderEntry>& items,
                                          const FolderSizes& sizes) {
    Split result;
    for (const Wrenbase::FolderEntry& item : items) {
        // An entry's own size comes before a measured one from the map. An entry with neither, or
        // with less than one byte, is left out until a later rebuild finds a size for it.
        std::optional<std::int64_t> bytes = item.bytes;
        if (!bytes) {
            auto found = sizes.find(FolderMap::pathKey(item.url));
            if (found != sizes.end()) {
                bytes = found->second;
            }
        }
        if (!bytes || *bytes < 1) {
            continue;
        }
        // The first tileLimit sized entries become tiles in the order given; nothing is sorted
        // here, so the caller's order decides who is shown. Two further entries of 5 and 7 bytes
        // make restCount 2 and rest 12.
        if (result.shown.size() < tileLimit) {
            result.shown.push_back({item, *bytes});
        } else {
            ++result.restCount;
            result.rest += *bytes;
        }
    }
    return result;
}

QString FolderTreemap::remainderText(std::int64_t count, std::int64_t bytes) {
    // tr() uses the count to choose the plural form and fill in %n; arg() then puts the size into
    // %1.
    return tr("%n more items · %1", "Plural variants by item count; second placeholder is a byte size",
              static_cast<int>(count))
        .arg(formatBytes(bytes));
}

QRectF FolderTreemap::area() const {
    // Margins of 24 left and right, 6 above and 14 below: a widget of 500 by 300 leaves 452 by
    // 280. The floor of 0 keeps a very small widget from giving a negative size.
    return QRectF(24, 6, std::max(0, width() - 48), std::max(0, height() - 20));
}

std::vector<TreemapTile*> FolderTreemap::tiles() const {
    std::vector<TreemapTile*> result;
    for (const std::string& id : order_) {
        // at() relies on order_ and tilesById_ being replaced together in rebuild(), so that each
        // listed id has its tile.
        result.push_back(tilesById_.at(id));
    }
    if (remainder_) {
        result.push_back(remainder_);
    }
    return result;
}

void FolderTreemap::resizeEvent(QResizeEvent*) {
    rebuild();
}

std::unique_ptr<QMenu> FolderTreemap::menuFor(const Wrenbase::FolderEntry& entry) const {
    auto menu = std::make_unique<QMenu>();
    if (entry.isFolder && entry.isReadable) {
        // The actions capture copies of the handler and entry data, so they do not depend on the
        // reference passed in.
        menu->addAction(tr("Open"), [open = onOpen_, url = entry.url] { open(url); });
    }
    menu->addAction(tr("Reveal in Finder"), [url = entry.url] { revealInFinder(url); });
    menu->addSeparator();
    menu->addAction(tr("Always keep"), [keep = onKeep_, entry] { keep(entry); });
    menu->addAction(tr("Move to Trash…"), [trash = onTrash_, entry] { trash(entry); });
    return menu;
}

void FolderTreemap::rebuild() {
    static const FolderSizes noSizes;
    const Split parts = split(items_, map_ ? map_->sizes() : noSizes);
    const QRectF frame = area();
    canvas_->setGeometry(frame.toAlignedRect());

    std::vector<double> values;
    for (const SizedEntry& pair : parts.shown) {
        values.push_back(static_cast<double>(pair.bytes));
    }
    if (parts.rest > 0) {
        // Added last, so that the remainder's rectangle is rects.back() and index i still matches
        // shown entry i. Entries have at least one byte, so rest is above zero exactly when
        // something was left over.
        values.push_back(static_cast<double>(parts.rest));
    }
    const std::vector<Wrenbase::Treemap::Rect> rects =
        Wrenbase::Treemap::layout(values, {0, 0, frame.width(), frame.height()});

    std::unordered_map<std::string, TreemapTile*> kept;
    order_.clear();
    for (std::size_t i = 0; i < parts.shown.size(); ++i) {
        const Wrenbase::FolderEntry& entry = parts.shown[i].item;
        const bool canOpen = entry.isFolder && entry.isReadable;
        std::vector<TreemapTile::Child> children;
        if (entry.isFolder && map_) {
            children = map_->childEntries(FolderMap::pathKey(entry.url));
        }
        const QString name = QFile::decodeName(entry.name.c_str());
        TreemapTile* tile = nullptr;
        // Reusing the widget keeps its state, such as hovering, through a rebuild. A match is
        // taken out of the old map, so what remains there afterwards has no entry any more. Ids
        // must be unique among the items, as the maps hold one tile per id.
        if (auto found = tilesById_.find(entry.id()); found != tilesById_.end()) {
            tile = found->second;
            tilesById_.erase(found);
            tile->setContent(name, parts.shown[i].bytes, hex_(entry), canOpen, std::move(children));
        } else {
            tile = new TreemapTile(name, parts.shown[i].bytes, hex_(entry), canOpen, std::move(children), {},
                                   canvas_);
        }
        // A new tile was built with an empty handler, which clickAt() would call unchecked, so
        // this must be set before the tile is used. Reused tiles need it as well, because the URL
        // is captured.
        tile->setOnOpen(
            [open = onOpen_, url = entry.url](const std::optional<std::filesystem::path>& target) {
                open(target ? *target : url);
            });
        // Capturing this is sound because the tiles belong to canvas_, a child of this widget, and
        // so do not outlive it.
        tile->setMenuFactory([this, entry] { return menuFor(entry); });
        tile->setRect(i < rects.size() ? toRect(rects[i]) : QRectF());
        // Needed for new tiles: a child created under a parent already on screen stays hidden
        // until shown.
        tile->show();
        kept.emplace(entry.id(), tile);
        order_.push_back(entry.id());
    }
    // These belonged to entries that have gone or dropped below the tile limit; deleting a tile
    // also removes it from the canvas.
    for (auto& [id, tile] : tilesById_) {
        delete tile;
    }
    tilesById_ = std::move(kept);

    // Made afresh at each rebuild instead of being reused, since it has no entry id to be found
    // by.
    delete remainder_;
    remainder_ = nullptr;
    if (parts.rest > 0 && !rects.empty()) {
        // Without bytes and with canOpen false it draws neither size line nor cells and ignores
        // clicks.
        remainder_ = new TreemapTile(
            remainderText(parts.restCount, parts.rest), std::nullopt, remainderHex, false, {},
            [](const std::optional<std::filesystem::path>&) {}, canvas_);
        remainder_->setRect(toRect(rects.back()));
        remainder_->show();
    }
}

} // namespace Spacewren
