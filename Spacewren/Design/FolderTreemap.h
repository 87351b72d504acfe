#pragma once

#include "Spacewren/Design/ClickTracker.h"
#include "Spacewren/Services/FolderMap.h"
#include "Wrenbase/Scan/FolderEntry.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QMenu;

namespace Spacewren {

// One rectangle of the treemap: a child of the open folder, or the grey tile that stands for the rest.
class TreemapTile : public QWidget {
    Q_OBJECT

  public:
    using Child = FolderMap::ChildSize;
    // A sub-folder of the miniature as drawn: its URL, size and rectangle in the tile's coordinates.
    struct MiniatureCell {
        std::filesystem::path url;
        std::int64_t bytes = 0;
        QRectF rect;
        bool showsName = false;
    };

    TreemapTile(QString name, std::optional<std::int64_t> bytes, std::uint32_t hex, bool canOpen,
                std::vector<Child> children, std::function<void(std::optional<std::filesystem::path>)> onOpen,
                QWidget* parent = nullptr);

    // The laid-out frame in the treemap's area; the tile draws itself 1 point inside it.
    void setRect(const QRectF& rect);
    void setContent(QString name, std::optional<std::int64_t> bytes, std::uint32_t hex, bool canOpen,
                    std::vector<Child> children);
    void setOnOpen(std::function<void(std::optional<std::filesystem::path>)> onOpen);
    // The menu for a right click; none for the remainder tile.
    void setMenuFactory(std::function<std::unique_ptr<QMenu>()> factory);

    const QString& name() const { return name_; }
    const std::optional<std::int64_t>& bytes() const { return bytes_; }
    const QRectF& rect() const { return rect_; }
    std::uint32_t hex() const { return hex_; }
    bool canOpen() const { return canOpen_; }
    bool isHovering() const { return hovering_; }
    void setHovering(bool hovering);

    // The drawn rectangle (the frame inset by 1) and what it shows.
    QRectF innerRect() const;
    bool showsLabel() const;
    bool showsSize() const;
    bool showsMiniature() const;
    std::vector<MiniatureCell> miniature() const;
    QString toolTipText() const;
    QString accessibilityText() const;
    std::unique_ptr<QMenu> makeContextMenu() const;
    // What a click at `point` (tile coordinates) does.
    void clickAt(QPointF point);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

  private:
    const MiniatureCell* cellAt(const std::vector<MiniatureCell>& cells, QPointF point) const;

    QString name_;
    std::optional<std::int64_t> bytes_;
    QRectF rect_;
    std::uint32_t hex_;
    bool canOpen_;
    std::vector<Child> children_;
    std::function<void(std::optional<std::filesystem::path>)> onOpen_;
    std::function<std::unique_ptr<QMenu>()> menuFactory_;
    bool hovering_ = false;
    ClickTracker clicks_;
};

// The children of one folder as a squarified treemap: one tile per sized child (at most 120, the rest summed
// into one grey tile), miniatures of the sub-folders in large readable folders, hover, tooltips, a context
// menu and click-to-open. Follows the folder map's size updates.
class FolderTreemap : public QWidget {
    Q_OBJECT

  public:
    static constexpr std::size_t tileLimit = 120;
    static constexpr std::size_t miniatureLimit = 40;
    static constexpr std::uint32_t remainderHex = 0x8B8D8F;

    struct SizedEntry {
        Wrenbase::FolderEntry item;
        std::int64_t bytes = 0;
    };
    // The entries that get a tile, in order, and what is left beyond the limit.
    struct Split {
        std::vector<SizedEntry> shown;
        std::int64_t restCount = 0;
        std::int64_t rest = 0;
    };

    FolderTreemap(std::vector<Wrenbase::FolderEntry> items, FolderMap* map,
                  std::function<std::uint32_t(const Wrenbase::FolderEntry&)> hex,
                  std::function<void(const std::filesystem::path&)> onOpen,
                  std::function<void(const Wrenbase::FolderEntry&)> onKeep,
                  std::function<void(const Wrenbase::FolderEntry&)> onTrash, QWidget* parent = nullptr);

    void setItems(std::vector<Wrenbase::FolderEntry> items);

    // Entries sized by their own bytes, else by the map's sizes; unsized ones and those below 1 are dropped.
    static Split split(const std::vector<Wrenbase::FolderEntry>& items, const FolderSizes& sizes);
    // The remainder tile's text.
    static QString remainderText(std::int64_t count, std::int64_t bytes);

    // The area the tiles are laid out in: the widget less its padding.
    QRectF area() const;
    // The tiles in drawing order: the entries', then the remainder tile.
    std::vector<TreemapTile*> tiles() const;
    TreemapTile* remainderTile() const { return remainder_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rebuild();
    std::unique_ptr<QMenu> menuFor(const Wrenbase::FolderEntry& entry) const;

    std::vector<Wrenbase::FolderEntry> items_;
    QPointer<FolderMap> map_;
    std::function<std::uint32_t(const Wrenbase::FolderEntry&)> hex_;
    std::function<void(const std::filesystem::path&)> onOpen_;
    std::function<void(const Wrenbase::FolderEntry&)> onKeep_;
    std::function<void(const Wrenbase::FolderEntry&)> onTrash_;
    QWidget* canvas_;
    // Tiles keep their identity (and hover state) by the entry's path while sizes change.
    std::unordered_map<std::string, TreemapTile*> tilesById_;
    std::vector<std::string> order_;
    TreemapTile* remainder_ = nullptr;
};

} // namespace Spacewren
