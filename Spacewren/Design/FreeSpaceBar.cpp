/*
 * Draws a cleanup's effect on free space as a strip of small squares, three to a column. The
 * report is kept from construction, and each paint has the static `columns` share out the current
 * width, so no layout is stored. From the left come the used columns, the freed ones and then
 * whatever `count` leaves over.
 */
#include "Spacewren/Design/FreeSpaceBar.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Spacewren {

FreeSpaceBar::FreeSpaceBar(CleanupReport summary, QWidget* parent)
    : QWidget(parent), summary_(std::move(summary)) {
    hideFromAccessibility(this);
    setFixedHeight(18);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

FreeSpaceBar::Columns FreeSpaceBar::columns(const CleanupReport& summary, double width) {
    Columns result;
    // The last column needs no gap after it, hence the added 1.5 (`pitch` less `cellSize`): 128.5
    // points hold 20 columns, not 19.
    result.count = std::max(1, static_cast<int>(std::floor((width + 1.5) / pitch)));
    const double cap = static_cast<double>(std::max<std::int64_t>(summary.capacity, 1));
    const auto cellsOf = [&](std::int64_t bytes) {
        return std::round(static_cast<double>(bytes) / cap * result.count);
    };
    // More free space than the capacity (a capacity below 1) fills the strip, no more.
    const double after = std::clamp(cellsOf(summary.freeAfter), 0.0, static_cast<double>(result.count));
    result.used = result.count - static_cast<int>(after);
    // Even a tiny cleanup shows one column, but never more than `after`: with 20 columns, capacity
    // 1000, 250 free and 10 freed, `after` is 5, `used` is 15 and `freed` rounds to 0, then
    // becomes 1.
    result.freed = static_cast<int>(std::min(std::max(cellsOf(summary.freed), 1.0), after));
    return result;
}

void FreeSpaceBar::paintEvent(QPaintEvent*) {
    const Columns parts = columns(summary_, width());
    QPainterPath used;
    QPainterPath freed;
    QPainterPath free;
    for (int i = 0; i < parts.count; ++i) {
        QPainterPath& path = i < parts.used ? used : (i < parts.used + parts.freed ? freed : free);
        for (double y : {0.0, 6.5, 13.0}) {
            path.addRect(QRectF(i * pitch, y, cellSize, cellSize));
        }
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(used, withOpacity(hexColor(0xA9AFB9), 0.55));
    painter.fillPath(free, QColor(255, 255, 255, 18));
    fillWithGlow(painter, freed, 4, 0.6);
    painter.fillPath(freed, Theme::success());
}

} // namespace Spacewren
