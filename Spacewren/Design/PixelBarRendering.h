#pragma once

#include "Spacewren/Design/ParticleBurst.h"
#include "Spacewren/Design/PixelBarFocus.h"
#include "Spacewren/Design/PixelBarLayout.h"

#include <QColor>
#include <QPainterPath>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QPainter;

namespace Spacewren {

// Geometry of the usage bar, in points: 4-pt cells on a 6-pt pitch under a 44-pt label band.
namespace PixelBarGeometry {
inline constexpr double cell = 4;
inline constexpr double pitch = 6;
inline constexpr double labelBand = 44;
inline constexpr double firstRowY = 45;
inline constexpr double firstColumnX = 1;
inline constexpr double cornerRadius = 3.5;
} // namespace PixelBarGeometry

// The SplitMix64 output function of `z`, scaled to [0, 1).
double cellNoise(std::uint64_t z);

// The hash of the cell in column `k` (from the segment's first column) and row `j` of the category at
// position `ci` in category order.
std::uint64_t cellBase(std::uint64_t seed, int ci, std::uint64_t k, std::uint64_t j);

// The six shades a bar cell is drawn in; spark and edge only at the end of the segment being scanned.
enum class CellShade { dim, half, lit, partial, spark, edge };

// The brightness threshold of row `j` of `rows`: 0.08 in the top row up to 0.58 in the bottom row.
double cellLevel(int j, int rows);

// The shade of one cell: `base` is its `cellBase`, `shimmer` puts it in the last three columns of a segment
// being scanned, `lastColumn` marks the segment's last column, whose fraction is `frac`; `tick` counts tenths
// of seconds.
CellShade cellShade(std::uint64_t base, double level, bool shimmer, bool lastColumn, double frac,
                    std::uint64_t tick);

// The fill of a shade for a category colour `hex` at emphasis `emph`.
QColor cellFill(CellShade shade, std::uint32_t hex, double emph, double frac);

// Everything one frame of the usage bar is drawn from.
struct PixelBarFrame {
    int rows = 1;
    std::uint64_t seed = 0;
    std::optional<Wrenbase::Category> leadingEdge;
    std::map<Wrenbase::Category, WidthTransition> transitions; // segment widths in columns
    std::map<Wrenbase::Category, WidthTransition> emphasis;    // 0.28 to 1
    WidthTransition freeEmphasis{1, 1, 0, 0};
    std::vector<ParticleBurst> bursts;
    std::optional<PixelBarFocus> focus;
};

// One drawn segment's outline, stroked by the glow and again sharp.
struct PixelBarOutline {
    QPainterPath shape;
    QColor color;
    double emphasis = 1;
};

// Draws one frame of the bar at time `t` (seconds since 2001-01-01 UTC) across `width` points.
void drawBar(QPainter& painter, double width, double t, const PixelBarFrame& frame);

// The soft glow behind the outlines, blurred in a layer of its own.
void drawGlow(QPainter& painter, const std::vector<PixelBarOutline>& outlines);

// The particles a segment throws off when it gives up columns `firstColumn` to `lastColumn` (counted from the
// segment's first column, at `startX`). At most 400, those nearest the segment's old end.
ParticleBurst spawnBurst(Wrenbase::Category category, int ci, std::uint64_t seed, int rows, double startX,
                         int firstColumn, int lastColumn, double now);

} // namespace Spacewren
