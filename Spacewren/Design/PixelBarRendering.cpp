/*
 * Paints one frame of the bar from a PixelBarFrame and a time, keeping no state between frames.
 * drawBar walks the categories in order, evaluates each width, hashes each cell's position into a
 * shade, then adds the free cells, glow, outlines and particles. cellBase is shared with
 * spawnBurst, so a burst made with the frame's seed starts from cells that the same noise test
 * lights up. Time enters only through the transitions, the shimmer tick and the age of the
 * particles, so the rest of the pattern holds still.
 */
#include "Spacewren/Design/PixelBarRendering.h"

#include "Spacewren/Design/Blur.h"
#include "Spacewren/Design/Theme.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace Spacewren {

using Wrenbase::Category;
namespace G = PixelBarGeometry;

namespace {

// Multipliers that keep category, column and row apart in the hash input. Changing one reshuffles
// which cells are lit.
constexpr std::uint64_t perCategory = 0x100000001B3ULL;
constexpr std::uint64_t perColumn = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t perRow = 0xC2B2AE3D27D4EB4FULL;
constexpr std::size_t maxParticles = 400;
constexpr double glowRadius = 5;

// `x` is the left edge of the first cell. Starting 1 point before it, and 1 point above the first
// row, splits the 2-point gap between cells evenly: two columns at x = 1 span 0 to 12, with cells
// at 1 to 5 and 7 to 11.
QPainterPath segmentShape(double x, double width, int rows) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x - 1, G::labelBand, width, rows * G::pitch), G::cornerRadius,
                        G::cornerRadius);
    return path;
}

// Draws all cells of one colour in a single call. The painter must have no pen set, or each cell
// would get an outline.
void fillCells(QPainter& painter, const std::vector<QRectF>& cells, const QColor& color) {
    if (cells.empty() || color.alphaF() <= 0) {
        return;
    }
    painter.setBrush(color);
    painter.drawRects(cells.data(), static_cast<int>(cells.size()));
}

} // namespace

double cellNoise(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z = z ^ (z >> 31);
    // Keeps the top 53 bits, as many as a double holds exactly, so the result cannot round up to
    // 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

double cellLevel(int j, int rows) {
    // Taking at least 2 rows avoids dividing by zero for a single row, which then gets 0.08. The
    // cube keeps the upper rows sparse: row 2 of 4 gives about 0.23.
    const double r = static_cast<double>(j) / (std::max(rows, 2) - 1);
    return r * r * r * 0.5 + 0.08;
}

// At level 0.3, a still cell with noise below 0.3 is lit, from 0.3 to below 0.4 half, and
// otherwise dim. Shimmering cells add the tick to the hash, so their pattern changes ten times a
// second.
CellShade cellShade(std::uint64_t base, double level, bool shimmer, bool lastColumn, double frac,
                    std::uint64_t tick) {
    if (shimmer) {
        if (lastColumn) {
            return CellShade::edge;
        }
        return cellNoise(base + tick) < level + 0.1 ? CellShade::spark : CellShade::dim;
    }
    const double q = cellNoise(base);
    if (q >= level + 0.1) {
        return CellShade::dim;
    }
    // A whole width has a fraction of 0, which would paint a full last column as faintly as a dim
    // one, so such a column keeps its usual shades.
    if (lastColumn && frac > 0.001) {
        return CellShade::partial;
    }
    return q < level ? CellShade::lit : CellShade::half;
}

QColor cellFill(CellShade shade, std::uint32_t hex, double emph, double frac) {
    switch (shade) {
    case CellShade::dim:
        return withOpacity(hexColor(hex), 0.16 * emph);
    case CellShade::half:
        return withOpacity(hexColor(hex), 0.5 * emph);
    case CellShade::lit:
        return withOpacity(hexColor(hex), emph);
    case CellShade::partial:
        // Runs from the dim opacity to the lit one as the column fills, so a new column fades in:
        // a fraction of 0.5 gives 0.58.
        return withOpacity(hexColor(hex), (0.16 + 0.84 * frac) * emph);
    case CellShade::spark:
        return withOpacity(blendedColor(hex, 0.45), emph);
    case CellShade::edge:
        return withOpacity(blendedColor(hex, 0.75), emph);
    }
    return {};
}

// The sum wraps in 64 bits, which is well defined for unsigned values. `ci + 1` lets the first
// category change the hash too.
std::uint64_t cellBase(std::uint64_t seed, int ci, std::uint64_t k, std::uint64_t j) {
    return seed + static_cast<std::uint64_t>(ci + 1) * perCategory + k * perColumn + j * perRow;
}

void drawBar(QPainter& painter, double width, double t, const PixelBarFrame& frame) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);

    const int rows = std::max(frame.rows, 1);
    // Held at 0 or above because converting a negative double to an unsigned integer is undefined.
    const std::uint64_t tick = static_cast<std::uint64_t>(std::max(0.0, std::floor(10 * t)));
    std::vector<PixelBarOutline> outlines;

    // Must equal the number of CellShade values, since a shade is used directly as an index into
    // the array.
    constexpr std::size_t shadeCount = 6;
    std::array<std::vector<QRectF>, shadeCount> shades;
    std::vector<double> levels(static_cast<std::size_t>(rows));
    for (int j = 0; j < rows; ++j) {
        levels[static_cast<std::size_t>(j)] = cellLevel(j, rows);
    }

    double x = G::firstColumnX;
    for (std::size_t index = 0; index < Wrenbase::allCategories.size(); ++index) {
        const Category category = Wrenbase::allCategories[index];
        const int ci = static_cast<int>(index);
        auto transition = frame.transitions.find(category);
        if (transition == frame.transitions.end()) {
            continue;
        }
        const double w = transition->second.value(t);
        if (!(w > 0.02)) {
            continue;
        }
        const std::uint32_t hex = categoryHex(category);
        const QColor color = hexColor(hex);
        // A width of 2.4 draws 3 columns, the last with a fraction of 0.4.
        const int ncols = static_cast<int>(std::ceil(w));
        const double frac = w - std::floor(w);
        auto emphasisFound = frame.emphasis.find(category);
        const double emph = emphasisFound == frame.emphasis.end() ? 1.0 : emphasisFound->second.value(t);
        const bool leading = frame.leadingEdge == category;

        QPainterPath shape = segmentShape(x, G::pitch * w, rows);
        painter.fillPath(shape, withOpacity(color, 0.1 * emph));

        // Clearing the lists for each category reuses their storage; grouping cells by shade needs
        // at most six fills per segment.
        for (auto& shade : shades) {
            shade.clear();
        }
        for (int k = 0; k < ncols; ++k) {
            const bool last = k == ncols - 1;
            const bool shimmer = leading && ncols - 1 - k < 3;
            for (int j = 0; j < rows; ++j) {
                QRectF cell(x + G::pitch * k, G::firstRowY + G::pitch * j, G::cell, G::cell);
                const std::uint64_t base =
                    cellBase(frame.seed, ci, static_cast<std::uint64_t>(k), static_cast<std::uint64_t>(j));
                const CellShade shade =
                    cellShade(base, levels[static_cast<std::size_t>(j)], shimmer, last, frac, tick);
                shades[static_cast<std::size_t>(shade)].push_back(cell);
            }
        }
        // Filled in the order of the shades: dim, half, lit, partial, spark, edge.
        for (std::size_t shade = 0; shade < shadeCount; ++shade) {
            fillCells(painter, shades[shade], cellFill(static_cast<CellShade>(shade), hex, emph, frac));
        }

        outlines.push_back({shape, leading ? blendedColor(hex, 0.2) : color, emph});
        // Advances by the fractional width, so the segments that follow slide smoothly while this
        // one changes.
        x += G::pitch * w;
    }

    const double ef = frame.freeEmphasis.value(t);
    // Only whole free columns are drawn. At width 600 with x at 301, (601 - 301) / 6 gives 50; a
    // negative result, when segments run past the edge, draws none.
    const int freeColumns = static_cast<int>(std::floor((width + 1 - x) / G::pitch));
    if (freeColumns >= 1) {
        const bool freeFocused = frame.focus && frame.focus->isFree();
        std::vector<QRectF> cells;
        cells.reserve(static_cast<std::size_t>(freeColumns * rows));
        for (int i = 0; i < freeColumns; ++i) {
            for (int j = 0; j < rows; ++j) {
                cells.emplace_back(x + G::pitch * i, G::firstRowY + G::pitch * j, G::cell, G::cell);
            }
        }
        fillCells(painter, cells, withOpacity(Theme::freeCell(), ef));
        if (freeFocused) {
            fillCells(painter, cells, withOpacity(Qt::white, 0.07));
        }
        QPainterPath shape = segmentShape(x, G::pitch * freeColumns, rows);
        painter.strokePath(shape,
                           QPen(freeFocused ? Theme::textTertiary() : withOpacity(Theme::freeCell(), ef), 1));
    }

    // The glow goes first so that the sharp outlines stay on top of it.
    drawGlow(painter, outlines);
    for (const PixelBarOutline& outline : outlines) {
        painter.strokePath(outline.shape, QPen(withOpacity(outline.color, outline.emphasis), 1.25));
    }

    for (const ParticleBurst& burst : frame.bursts) {
        const QColor color = hexColor(categoryHex(burst.category));
        const double age = t - burst.start;
        // Subtracted from y below, so particles speed up upwards: 50 points extra after one
        // second.
        const double drop = 50 * age * age;
        for (const ParticleBurst::Particle& particle : burst.particles) {
            // Lifetimes differ within a burst, so each particle is tested by itself; a burst dated
            // after `t` draws nothing.
            if (!(age >= 0 && age < particle.lifetime)) {
                continue;
            }
            const bool white = particle.whiteness > 0;
            const double opacity = (1 - age / particle.lifetime) * (white ? 0.9 : 1.0);
            QRectF square(burst.xOffset + particle.origin.x() + particle.velocity.x() * age,
                          G::firstRowY + particle.origin.y() + particle.velocity.y() * age - drop, G::cell,
                          G::cell);
            painter.fillRect(square, withOpacity(white ? QColor(Qt::white) : color, opacity));
        }
    }
    painter.restore();
}

void drawGlow(QPainter& painter, const std::vector<PixelBarOutline>& outlines) {
    if (outlines.empty()) {
        return;
    }
    QRectF bounds;
    for (const PixelBarOutline& outline : outlines) {
        bounds = bounds.united(outline.shape.boundingRect());
    }
    // 17 points of room on each side, so the blurred stroke can fade out before the edge of the
    // layer.
    const double margin = 3 * glowRadius + 2;
    const QRect area = bounds.adjusted(-margin, -margin, margin, margin).toAlignedRect();
    // The glow is soft, so it is drawn and blurred at a quarter of the device resolution.
    const double ratio = (painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0) / 4;
    // At least 1 by 1 pixel, because an image with an empty size is null and cannot be painted on.
    QImage layer((QSizeF(area.size()) * ratio).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the blur works on the image.
        QPainter glow(&layer);
        glow.setRenderHint(QPainter::Antialiasing, true);
        glow.scale(ratio, ratio);
        glow.translate(-area.topLeft());
        for (const PixelBarOutline& outline : outlines) {
            const double emph = outline.emphasis;
            // Squaring the emphasis makes the glow fade faster than the outline: at 0.28 the
            // opacity is about 0.07.
            glow.strokePath(outline.shape, QPen(withOpacity(outline.color, 0.85 * emph * emph), 3));
        }
    }
    // The radius is scaled like the layer, so it stays 5 points once the layer is stretched back.
    blurImage(layer, glowRadius * ratio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(area), layer);
    painter.restore();
}

ParticleBurst spawnBurst(Category category, int ci, std::uint64_t seed, int rows, double startX,
                         int firstColumn, int lastColumn, double now) {
    ParticleBurst burst;
    burst.category = category;
    burst.start = now;
    burst.xOffset = startX;
    for (int u = firstColumn; u <= lastColumn; ++u) {
        for (int j = 0; j < rows; ++j) {
            const std::uint64_t base =
                cellBase(seed, ci, static_cast<std::uint64_t>(u), static_cast<std::uint64_t>(j));
            // The same limit that separates dim cells from the others in cellShade, so dim cells
            // throw no particle.
            if (!(cellNoise(base) < cellLevel(j, rows) + 0.1)) {
                continue;
            }
            // Further draws from the cell's own hash, so equal arguments give an equal burst.
            // Speeds are 30 to 160 points a second rightwards and 10 to 150 upwards, lifetimes 0.7
            // to 1.2 seconds. Roughly the fastest quarter sideways turns white.
            const double ux = cellNoise(base + 11);
            const double uy = cellNoise(base + 23);
            const double ul = cellNoise(base + 37);
            burst.particles.push_back({QPointF(G::pitch * u, G::pitch * j),
                                       QPointF(30 + 130 * ux, -150 + 140 * uy), 0.7 + 0.5 * ul,
                                       ux > 0.75 ? 0.6 : 0.0});
        }
    }
    // Particles were added column by column from the left, so erasing from the front drops those
    // farthest from the old end.
    if (burst.particles.size() > maxParticles) {
        burst.particles.erase(burst.particles.begin(),
                              burst.particles.end() - static_cast<std::ptrdiff_t>(maxParticles));
    }
    return burst;
}

} // namespace Spacewren
