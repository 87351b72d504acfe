#pragma once

#include "Spacewren/Design/AccessibleRows.h"

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/FolderEntry.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPainter;

namespace Spacewren {

// One item of the open folder as a line of the Folders list: icon, name with its growth badge, modification
// date, a size meter against the largest item, the size (or the measuring dots), and the chevron of a
// folder that opens. A value the list's delegate draws; clicks and the context menu run the page's actions.
class FolderRow {
  public:
    static constexpr int height = 46;

    FolderRow(Wrenbase::FolderEntry item, std::optional<std::int64_t> bytes,
              std::optional<std::int64_t> growth, std::optional<Wrenbase::Date> growthSince, bool isMeasuring,
              std::int64_t maxBytes, std::uint32_t hex, std::function<void()> onOpen,
              std::function<void()> onKeep, std::function<void()> onTrash);

    const Wrenbase::FolderEntry& item() const { return item_; }
    const std::optional<std::int64_t>& bytes() const { return bytes_; }
    bool isMeasuring() const { return isMeasuring_; }
    std::uint32_t hex() const { return hex_; }
    QColor color() const;

    // The size over the scale, as the meter gets it (the meter keeps it within 0 … 1).
    double meterFraction() const;
    // A folder that can be read: only it opens, shows the chevron and offers "Open".
    bool isReadableFolder() const;
    // "Modified Mar 4, 2026"; absent without a date.
    std::optional<QString> subtitle() const;
    // "+2.1 GB"; absent without growth.
    std::optional<QString> growthText() const;
    QString growthToolTip() const;
    // What the size slot shows when there is no size: the dots while measuring, else "—".
    static QString missingSizeText() { return QStringLiteral("—"); }
    static QString noAccessText();
    static QString noAccessToolTip();

    // Where each part lies in a row drawn in `rect`.
    struct Geometry {
        QRect icon;
        QRect name;
        QRect badge; // empty without growth
        QRect subtitle;
        QRect meter;
        QRect size;
        QRect noAccess;
        QRect chevron;
    };
    Geometry geometry(const QRect& rect) const;
    // The tooltip at `point` of a row drawn in `rect`; empty where none.
    QString toolTipAt(const QPoint& point, const QRect& rect) const;
    // `time` (seconds since 2001) drives the measuring dots.
    void paint(QPainter& painter, const QRect& rect, bool hovered, double time, bool reduceMotion) const;

    // A click anywhere on the row: opens a readable folder, nothing else.
    void click() const;
    // "Open" (a readable folder only), "Reveal in Finder", a divider, "Always keep", "Move to Trash…".
    std::unique_ptr<QMenu> makeContextMenu() const;
    // The row as one accessible text.
    QString accessibleText() const;
    // The row as assistive technology reads it: a button when it opens, named by the item, with the date,
    // growth and size (or "No access") as its description.
    AccessibleRow accessibleRow() const;

  private:
    Wrenbase::FolderEntry item_;
    std::optional<std::int64_t> bytes_;
    std::optional<std::int64_t> growth_;
    std::optional<Wrenbase::Date> growthSince_;
    bool isMeasuring_;
    std::int64_t maxBytes_;
    std::uint32_t hex_;
    std::function<void()> onOpen_;
    std::function<void()> onKeep_;
    std::function<void()> onTrash_;
};

} // namespace Spacewren
