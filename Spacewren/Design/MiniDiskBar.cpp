/*
 * Paints a grid of small square cells whose columns are shared out among the categories.
 * `drawMiniBar` gets a column count per category from `pixelBarCells`, fills the runs side by
 * side, and paints the columns left over as faint cells. The widget holds the data and repaints
 * when it changes, and its size hints come from the same cell geometry.
 */
#include "Spacewren/Design/MiniDiskBar.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/PixelBarLayout.h"
#include "Spacewren/Design/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Spacewren {

namespace {
constexpr double pitch = 4.5;
constexpr double side = 3;
} // namespace

// The last column needs no gap after it, so the 1.5 gap is added to the width before dividing: a
// width of 12 gives 13.5 / 4.5 = 3 columns. A width too small for one cell still gives 1.
int miniBarColumns(double width) {
    return std::max(1, static_cast<int>(std::floor((width + 1.5) / pitch)));
}

// Leaves out the gap below the last row: 2 rows take 9 - 1.5 = 7.5.
double miniBarHeight(int rows) {
    return std::max(rows, 0) * pitch - 1.5;
}

void drawMiniBar(QPainter& painter, const std::map<Wrenbase::Category, std::int64_t>& categories,
                 std::int64_t totalBytes, int rows, double width) {
    const int columns = miniBarColumns(width);
    // Covers the columns from `from` up to but not including `to`, gathered in one path so that
    // each run takes a single fill.
    auto cells = [rows](int from, int to) {
        QPainterPath path;
        for (int column = from; column < to; ++column) {
            for (int row = 0; row < rows; ++row) {
                path.addRect(column * pitch, row * pitch, side, side);
            }
        }
        return path;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    int position = 0;
    for (const auto& [category, count] : pixelBarCells(categories, totalBytes, columns)) {
        // Counts that add up to more than the columns are cut at the bar's end; later runs then
        // start past it and are skipped, as is the faint remainder.
        const int end = std::min(position + count, columns);
        if (end > position) {
            painter.fillPath(cells(position, end), hexColor(categoryHex(category)));
        }
        position += count;
    }
    if (position < columns) {
        painter.fillPath(cells(position, columns), QColor::fromRgbF(1, 1, 1, 0.07f));
    }
    painter.restore();
}

MiniDiskBar::MiniDiskBar(std::map<Wrenbase::Category, std::int64_t> categories, std::int64_t totalBytes,
                         int rows, QWidget* parent)
    : QWidget(parent), categories_(std::move(categories)), totalBytes_(totalBytes), rows_(std::max(rows, 0)) {
    hideFromAccessibility(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MiniDiskBar::setCategories(std::map<Wrenbase::Category, std::int64_t> categories,
                                std::int64_t totalBytes) {
    categories_ = std::move(categories);
    totalBytes_ = totalBytes;
    // A repaint is enough: the size hints depend only on `rows_`, which stays as constructed.
    update();
}

QSize MiniDiskBar::sizeHint() const {
    return {200, static_cast<int>(std::ceil(miniBarHeight(rows_)))};
}

QSize MiniDiskBar::minimumSizeHint() const {
    // A width of 3 is one cell's side, the least the bar can show.
    return {3, static_cast<int>(std::ceil(miniBarHeight(rows_)))};
}

void MiniDiskBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawMiniBar(painter, categories_, totalBytes_, rows_, width());
}

} // namespace Spacewren
