/*
 * Turns an SVG symbol into a grid of core, halo and empty cells, and draws them flying in,
 * twinkling, bursting apart and crossed by a scanning light. Each cell's look is computed from the
 * frame's settings, per-cell noise and the time, so no cell carries state between frames. The
 * widget records when its symbol appeared or a burst began, runs its timer while something moves,
 * and otherwise shows one stored image. Masks, cell stamps, grid layers and glow layers live in
 * static caches without locks, so drawing has to stay on one thread.
 */
#include "Spacewren/Design/PixelGlyph.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/Blur.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelBarRendering.h"
#include "Spacewren/Design/PixelBarView.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/Theme.h"

#include "Wrenbase/HashCombine.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace Spacewren {

namespace {

// Must outlast the fly-in, whose latest cell starts after 0.35 seconds and takes 0.4 more, 0.75 in
// all; a shorter window would freeze cells on their way.
constexpr double appearWindow = 1.2;
constexpr double frameSeconds = 1.0 / 30.0;
constexpr double pi = 3.14159265358979323846;

std::uint64_t cellHash(int col, int row) {
    return static_cast<std::uint64_t>(col) * 0x9E3779B97F4A7C15ull +
           static_cast<std::uint64_t>(row) * 0xC2B2AE3D27D4EB4Full;
}

// Stays in [0, 1) for negative input too: −0.25 gives 0.75.
double fraction(double x) {
    return x - std::floor(x);
}

} // namespace

// Draws the symbol at one pixel per cell and sorts the pixels by alpha: above 0.55 is core (2),
// above 0.2 halo (1), the rest empty (0). The result has grid × grid entries whatever happens; an
// unknown symbol, an empty size or a failed image leaves them all 0. A grid of 0 or less gives an
// empty mask.
GlyphMask rasterizeSymbol(std::string_view symbol, int grid) {
    GlyphMask mask(static_cast<std::size_t>(std::max(grid, 0)) * static_cast<std::size_t>(std::max(grid, 0)),
                   0);
    QSvgRenderer* svg = grid > 0 ? SymbolRegistry::renderer(symbol) : nullptr;
    if (svg == nullptr) {
        return mask;
    }
    QSvgRenderer& renderer = *svg;
    QImage image(grid, grid, QImage::Format_ARGB32);
    if (image.isNull()) {
        return mask;
    }
    image.fill(Qt::transparent);
    const QSizeF size =
        renderer.viewBoxF().size().isEmpty() ? QSizeF(renderer.defaultSize()) : renderer.viewBoxF().size();
    if (size.isEmpty()) {
        return mask;
    }
    // Fitted inside grid − 1 pixels, aspect kept, centred.
    const double s = std::min((grid - 1) / size.width(), (grid - 1) / size.height());
    const QRectF target((grid - s * size.width()) / 2, (grid - s * size.height()) / 2, s * size.width(),
                        s * size.height());
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        renderer.render(&painter, target);
    }
    for (int row = 0; row < grid; ++row) {
        for (int col = 0; col < grid; ++col) {
            const double alpha = qAlpha(image.pixel(col, row)) / 255.0;
            mask[static_cast<std::size_t>(row * grid + col)] = alpha > 0.55 ? 2 : (alpha > 0.2 ? 1 : 0);
        }
    }
    return mask;
}

// Entries are never removed and the map does not move its values when it grows, so the returned
// reference stays valid. A blank mask from a failed symbol is kept as well and not tried again.
const GlyphMask& glyphMask(const std::string& symbol, int grid) {
    static std::unordered_map<std::string, GlyphMask> cache;
    const std::string key = symbol + "@" + std::to_string(grid);
    auto found = cache.find(key);
    if (found == cache.end()) {
        found = cache.emplace(key, rasterizeSymbol(symbol, grid)).first;
    }
    return found->second;
}

namespace GlyphMotion {

// Climbs to 1 over the first 35% of the burst, fast at first, then eases back to 0. Halfway up (x
// = 0.175) it is already 0.75; halfway down (x = 0.675) it is 0.5. Any time outside the burst, NaN
// included, gives 0.
double burstCurve(double sinceBurst) {
    if (!(sinceBurst >= 0 && sinceBurst < burstLength)) {
        return 0;
    }
    const double x = sinceBurst / burstLength;
    if (x < 0.35) {
        const double rest = 1 - x / 0.35;
        return 1 - rest * rest;
    }
    const double X = std::clamp((x - 0.35) / 0.65, 0.0, 1.0);
    return 1 - X * X * (3 - 2 * X);
}

// `u1` delays the cell by up to 0.35 seconds; the flight then takes 0.4 and slows toward its end.
// With no delay, 0.2 seconds in gives 1 − 0.5³ = 0.875. From the end of the flight on, the result
// is exactly 1.
double appearProgress(double sinceAppear, double u1) {
    const double p = std::clamp((sinceAppear - 0.35 * u1) / 0.4, 0.0, 1.0);
    const double rest = 1 - p;
    return 1 - rest * rest * rest;
}

// Sweeps from −4 to grid + 4 about every 1.1 seconds. The margin of 4 is wider than the light's
// reach of 1.6 cells, so the light is fully off the grid when it jumps back.
double scanPosition(int grid, double t) {
    return (grid + 8) * fraction(0.9 * t) - 4;
}

double noiseU1(int col, int row) {
    return cellNoise(cellHash(col, row) + 53'596);
}

double noiseU2(int col, int row) {
    return cellNoise(cellHash(col, row) + 2'827);
}

// Unlike the other two noises, this one also depends on `tick`, so its value for a cell changes
// over time.
double noiseU3(int col, int row, std::int64_t tick) {
    return cellNoise(cellHash(col, row) + static_cast<std::uint64_t>(tick));
}

} // namespace GlyphMotion

// Works out one cell for time `t`. Offsets are in cells, not points; drawGlyph multiplies them by
// the pitch. A core or halo cell is left undrawn until its own fly-in has begun, and an empty one
// is drawn only while the scanning light passes over it.
GlyphCell glyphCell(const GlyphFrame& frame, std::uint8_t mask, int col, int row, double t) {
    using namespace GlyphMotion;
    GlyphCell out;
    // Reduced motion pretends that ten seconds have passed, which puts the cell at the end of its
    // fly-in.
    const double sinceAppear = frame.reduceMotion ? 10 : t - frame.appearedAt;
    const double sinceBurst = frame.reduceMotion ? 10 : t - frame.burstAt;
    const bool onScanLine = frame.scanning && std::abs((col + row) / 2.0 - scanPosition(frame.grid, t)) < 1.6;
    if (mask == 0) {
        if (onScanLine) {
            out.drawn = true;
            out.rounded = false;
            out.color = withOpacity(hexColor(frame.hex), 0.22);
        }
        return out;
    }
    const double u1 = noiseU1(col, row);
    const double a = appearProgress(sinceAppear, u1);
    if (a <= 0) {
        return out;
    }
    // The cell starts 0.6 grid widths from its place, in a direction set by the same noise that
    // sets its delay. At a = 1 the offset is exactly zero, which is what lets drawGlyph use a
    // stamp for it.
    double dx = std::cos(2 * pi * u1) * 0.6 * frame.grid * (1 - a);
    double dy = std::sin(2 * pi * u1) * 0.6 * frame.grid * (1 - a);
    double strength = a;
    double whitening = 0;
    if (sinceBurst < burstLength) {
        const double R = burstCurve(sinceBurst);
        const double vx = col + 0.5 - frame.grid / 2.0;
        const double vy = row + 0.5 - frame.grid / 2.0;
        // The middle cell of an odd grid lies at distance 0; the floor of 0.5 avoids dividing by
        // it.
        const double n = std::max(std::hypot(vx, vy), 0.5);
        const double speed = 0.8 + 1.4 * noiseU2(col, row);
        dx += vx / n * speed * 0.45 * frame.grid * R;
        // Besides flying outward, all cells rise by 0.35 of the grid. At the peak on a grid of 16,
        // a cell with speed 1.5 travels 1.5 × 0.45 × 16 = 10.8 cells outward and 5.6 up.
        dy += (vy / n * speed * 0.45 - 0.35) * frame.grid * R;
        strength = a * (1 - 0.6 * R);
        whitening = R;
    }
    // Twinkles between 0.72 and 1, about every 2.6 seconds, each cell at its own phase.
    const double m = 0.86 + 0.14 * std::sin(6.28 * u1 + 2.4 * t);
    const double alpha = (mask == 2 ? 1.0 : 0.45) * m * strength;
    auto whitened = [&](double w) {
        QColor color = blendedColor(frame.hex, w);
        // Lifts the opacity to at least 0.9 of the cell's strength, so that halo cells, otherwise
        // at most 0.45, light up as clearly as core cells.
        color.setAlphaF(static_cast<float>(std::clamp(std::max(alpha, 0.9 * strength), 0.0, 1.0)));
        return color;
    };
    // The scanning light takes precedence over the burst's whitening, and that over the sparkle. A
    // sparkle is limited to core cells and lasts a quarter of a second, the length of one tick.
    if (onScanLine) {
        out.color = whitened(0.7);
    } else if (whitening > 0.2) {
        out.color = whitened(whitening / 2);
    } else if (mask == 2 &&
               noiseU3(col, row, std::max<std::int64_t>(0, static_cast<std::int64_t>(4 * t))) > 0.985) {
        out.color = withOpacity(blendedColor(frame.hex, 0.75), alpha);
    } else {
        out.color = withOpacity(hexColor(frame.hex), alpha);
    }
    out.drawn = true;
    out.offset = QPointF(dx, dy);
    out.glows = mask == 2;
    return out;
}

namespace {

// The empty cells of the grid: the same at every frame of a scan, filled once per place within a pixel and
// drawn again as an image (a path this tall would be rasterised anew, and split across threads, each frame).
void drawGrid(QPainter& painter, const GlyphFrame& frame, const GlyphMask& mask) {
    const int grid = frame.grid;
    const double pitch = frame.cell + frame.gap;
    QPainterPath empty;
    for (int index = 0; index < grid * grid; ++index) {
        if (mask[static_cast<std::size_t>(index)] == 0) {
            empty.addRect(index % grid * pitch, index / grid * pitch, frame.cell, frame.cell);
        }
    }
    const QColor color = QColor::fromRgbF(1, 1, 1, 0.045f);
    const QTransform world = painter.worldTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A stored image fits only a painter that is merely moved; scaled or turned, the cells are
    // filled directly.
    if (world.type() > QTransform::TxTranslate) {
        painter.fillPath(empty, color);
        return;
    }
    const QPointF at = QPointF(world.dx(), world.dy()) * ratio;
    // Splits the position into whole pixels, where the image is placed, and a remainder drawn into
    // it. An origin of 10.25 points at a ratio of 2 is pixel 20.5: whole 20, phase 32.
    const QPointF whole(std::floor(at.x()), std::floor(at.y()));
    // A 64th of a pixel tells the places apart.
    const QPoint phase(static_cast<int>(std::lround((at.x() - whole.x()) * 64)),
                       static_cast<int>(std::lround((at.y() - whole.y()) * 64)));
    struct Layer {
        GlyphMask mask;
        int grid = 0;
        double cell = 0;
        double gap = 0;
        qreal ratio = 1;
        QPoint phase;
        QImage image;
    };
    static std::vector<Layer> recent;
    auto found = std::find_if(recent.begin(), recent.end(), [&](const Layer& layer) {
        return layer.grid == grid && layer.cell == frame.cell && layer.gap == frame.gap &&
               layer.ratio == ratio && layer.phase == phase && layer.mask == mask;
    });
    if (found == recent.end()) {
        // Two spare pixels hold the shift by the phase, which rounding can bring to a full pixel,
        // and the soft edges.
        const double side = grid * pitch * ratio + 2;
        QImage image(QSize(static_cast<int>(std::ceil(side)), static_cast<int>(std::ceil(side))),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter layerPainter(&image);
            layerPainter.setRenderHint(QPainter::Antialiasing, true);
            // Moved before scaling, so that the phase counts in pixels and not in points.
            layerPainter.translate(QPointF(phase) / 64);
            layerPainter.scale(ratio, ratio);
            layerPainter.fillPath(empty, color);
        }
        // Set only after painting: the painter above scales by the ratio itself, and an image that
        // already carried it would be scaled twice.
        image.setDevicePixelRatio(ratio);
        constexpr std::size_t kept = 16;
        if (recent.size() >= kept) {
            recent.erase(recent.begin());
        }
        recent.push_back({mask, grid, frame.cell, frame.gap, ratio, phase, std::move(image)});
        found = std::prev(recent.end());
    }
    painter.save();
    // `whole` already includes the painter's translation, so the transform is cleared to keep it
    // from counting twice.
    painter.setWorldTransform(QTransform());
    painter.drawImage(whole / ratio, found->image);
    painter.restore();
}

// A resting rounded cell: the same shape at every frame, only its opacity twinkles. Its shape is filled once
// per colour, size and place within a pixel and drawn again as an image at the cell's opacity; flattening
// and filling hundreds of rounded rectangles thirty times a second was most of a scanning glyph's cost.
class CellStamps {
  public:
    // False when the painter is more than moved (the stamp would not land on the same pixels).
    bool begin(QPainter& painter) {
        // Has to run before the draws of each glyph: they place and fade the stamps by the
        // transform, ratio and opacity kept here, not by the painter's current ones.
        world_ = painter.worldTransform();
        ratio_ = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        opacity_ = painter.opacity();
        return world_.type() <= QTransform::TxTranslate;
    }

    // `square` is in the coordinates `begin` saw, while the painter itself must by now have an
    // identity transform. The painter's opacity is left changed, so the caller has to put it back.
    void draw(QPainter& painter, const QRectF& square, double radius, const QColor& color) {
        const QPointF at = world_.map(square.topLeft()) * ratio_;
        // A 64th of a pixel tells the places apart.
        const auto x = static_cast<std::int64_t>(std::llround(at.x() * 64));
        const auto y = static_cast<std::int64_t>(std::llround(at.y() * 64));
        // Rounds down for negative positions too, which plain integer division would not, so the
        // phase stays within 0 to 63. For x = −5 the whole pixel is −1 and the phase 59; for x =
        // 130 they are 2 and 2.
        const std::int64_t wholeX = x >= 0 ? x / 64 : -((-x + 63) / 64);
        const std::int64_t wholeY = y >= 0 ? y / 64 : -((-y + 63) / 64);
        // The colour goes in without its alpha, so a twinkling cell keeps finding the same stamp;
        // the alpha is applied as painter opacity below. The height is not part of the key: cells
        // are taken to be square.
        const Key key{color.rgb(),
                      square.width(),
                      radius,
                      ratio_,
                      static_cast<int>(x - wholeX * 64),
                      static_cast<int>(y - wholeY * 64)};
        auto found = stamps_.find(key);
        if (found == stamps_.end()) {
            // Bounded: cells in flight are not stamped, so only a few colours and places come back.
            if (stamps_.size() >= 1024) {
                stamps_.clear();
            }
            found = stamps_.emplace(key, stamp(key)).first;
        }
        painter.setOpacity(opacity_ * color.alphaF());
        painter.drawImage(QPointF(static_cast<double>(wholeX), static_cast<double>(wholeY)) / ratio_,
                          found->second);
    }

  private:
    struct Key {
        QRgb rgb;
        double side;
        double radius;
        qreal ratio;
        int phaseX;
        int phaseY;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            std::size_t seed = 0;
            Wrenbase::hashValue(seed, key.rgb);
            Wrenbase::hashValue(seed, key.side);
            Wrenbase::hashValue(seed, key.radius);
            Wrenbase::hashValue(seed, key.ratio);
            Wrenbase::hashValue(seed, key.phaseX);
            Wrenbase::hashValue(seed, key.phaseY);
            return seed;
        }
    };

    static QImage stamp(const Key& key) {
        // The spare pixels make room for the phase and the soft edge: a 3-point cell at a ratio of
        // 2 gets an image 8 pixels wide.
        const int side = static_cast<int>(std::ceil(key.side * key.ratio)) + 2;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(key.rgb));
            painter.translate(QPointF(key.phaseX, key.phaseY) / 64);
            painter.scale(key.ratio, key.ratio);
            painter.drawRoundedRect(QRectF(0, 0, key.side, key.side), key.radius, key.radius);
        }
        image.setDevicePixelRatio(key.ratio);
        return image;
    }

    QTransform world_;
    qreal ratio_ = 1;
    qreal opacity_ = 1;
    std::unordered_map<Key, QImage, KeyHash> stamps_;
};

} // namespace

// Paints the empty grid first, then the cells in row order, then the glow over them. Resting
// rounded cells go through the shared stamps and all others are drawn as shapes. A mask too small
// for the grid draws nothing, and the painter's state is restored at the end.
void drawGlyph(QPainter& painter, const GlyphFrame& frame, double t, const GlyphMask& mask) {
    const int grid = frame.grid;
    if (grid <= 0 || mask.size() < static_cast<std::size_t>(grid * grid)) {
        return;
    }
    const double pitch = frame.cell + frame.gap;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    if (frame.showsGrid) {
        drawGrid(painter, frame, mask);
    }
    QPainterPath glow;
    const double radius = 0.18 * frame.cell;
    static CellStamps stamps;
    const bool stamping = stamps.begin(painter);
    const QTransform world = painter.worldTransform();
    const qreal opacity = painter.opacity();
    bool moved = true; // whether the painter still has its own transform and opacity
    for (int index = 0; index < grid * grid; ++index) {
        const int col = index % grid;
        const int row = index / grid;
        const GlyphCell cell = glyphCell(frame, mask[static_cast<std::size_t>(index)], col, row, t);
        if (!cell.drawn) {
            continue;
        }
        const QRectF square((col + cell.offset.x()) * pitch, (row + cell.offset.y()) * pitch, frame.cell,
                            frame.cell);
        if (cell.glows) {
            glow.addRect(square);
        }
        if (stamping && cell.rounded && cell.offset.isNull()) {
            // Stamps need an identity transform and shapes the painter's own. Switching only when
            // the kind of cell changes saves resetting both for every cell.
            if (moved) {
                painter.setWorldTransform(QTransform());
                moved = false;
            }
            stamps.draw(painter, square, radius, cell.color);
            continue;
        }
        if (!moved) {
            painter.setWorldTransform(world);
            painter.setOpacity(opacity);
            moved = true;
        }
        painter.setBrush(cell.color);
        if (cell.rounded) {
            painter.drawRoundedRect(square, radius, radius);
        } else {
            painter.drawRect(square);
        }
    }
    if (!moved) {
        painter.setWorldTransform(world);
        painter.setOpacity(opacity);
    }
    if (!glow.isEmpty()) {
        // The glow layer: the core cells blurred, on top of the cells.
        const double blur = 1.6 * frame.cell;
        // Leaves room for the blur to fade out: for 3-point cells the blur is 4.8 points and the
        // margin 15.
        const double margin = std::ceil(3 * blur);
        const QRectF bounds = glow.boundingRect().adjusted(-margin, -margin, margin, margin);
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // While the cells stand still (at rest, or under the scanning light) the layer is the same from frame
        // to frame: blurred once, drawn again.
        struct Glow {
            QPainterPath cells;
            std::uint32_t hex = 0;
            double blur = 0;
            qreal ratio = 1;
            QImage layer;
        };
        static std::vector<Glow> recent;
        // Position and size need no comparison of their own, since the bounds follow from the
        // cells and the blur.
        auto found = std::find_if(recent.begin(), recent.end(), [&](const Glow& g) {
            return g.hex == frame.hex && g.blur == blur && g.ratio == ratio && g.cells == glow;
        });
        if (found == recent.end()) {
            QImage layer((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            if (!layer.isNull()) {
                layer.fill(Qt::transparent);
                layer.setDevicePixelRatio(ratio);
                {
                    QPainter glowPainter(&layer);
                    glowPainter.setRenderHint(QPainter::Antialiasing, true);
                    glowPainter.translate(-bounds.topLeft());
                    // Filled at a fixed opacity instead of each cell's twinkling one; otherwise
                    // the layer would differ in every frame and could not be reused.
                    glowPainter.fillPath(glow, withOpacity(hexColor(frame.hex), 0.55));
                }
                blurImage(layer, blur * ratio);
                layer.setDevicePixelRatio(ratio);
            }
            // A handful of glyphs show at a time; cells in flight make a new layer every frame.
            constexpr std::size_t kept = 8;
            if (recent.size() >= kept) {
                recent.erase(recent.begin());
            }
            recent.push_back({glow, frame.hex, blur, ratio, std::move(layer)});
            // Looked up again because erasing and adding invalidate iterators into the vector.
            found = std::prev(recent.end());
        }
        if (!found->layer.isNull()) {
            painter.drawImage(bounds.topLeft(), found->layer);
        }
    }
    painter.restore();
}

PixelGlyph::PixelGlyph(std::string symbol, std::uint32_t hex, int grid, double cell, double gap,
                       bool scanning, int burst, bool showsGrid, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), burst_(burst) {
    hideFromAccessibility(this);
    frame_.hex = hex;
    frame_.grid = std::max(grid, 0);
    frame_.cell = cell;
    frame_.gap = gap;
    frame_.scanning = scanning;
    frame_.showsGrid = showsGrid;
    timer_.setInterval(static_cast<int>(std::lround(frameSeconds * 1000)));
    // The tick that finds the animation over still requests a paint before the timer stops, and
    // that paint shows the resting frame.
    connect(&timer_, &QTimer::timeout, this, [this] {
        update();
        updateClock();
    });
    setAttribute(Qt::WA_TranslucentBackground, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double PixelGlyph::now() const {
    return clock_ ? clock_() : PixelBarView::referenceNow();
}

void PixelGlyph::setClock(Clock clock) {
    clock_ = std::move(clock);
    update();
}

double PixelGlyph::side() const {
    // No gap follows the last cell: 16 cells of 3 points with gaps of 1 take 16 × 4 − 1 = 63. An
    // empty grid would give a negative size, hence the floor.
    return std::max(0.0, frame_.grid * (frame_.cell + frame_.gap) - frame_.gap);
}

QSize PixelGlyph::sizeHint() const {
    const int s = static_cast<int>(std::ceil(side()));
    return {s, s};
}

GlyphFrame PixelGlyph::frame() const {
    GlyphFrame frame = frame_;
    // Read anew for each frame, so a change of the preference takes effect at the next paint.
    frame.reduceMotion = Motion::reduceMotion(this);
    return frame;
}

bool PixelGlyph::needsFrames(double t) const {
    if (Motion::reduceMotion(this)) {
        return false;
    }
    return frame_.scanning || t < animatingUntil_;
}

void PixelGlyph::animateFor(double seconds) {
    // The later end wins, so a short request cannot cut off a longer animation already running.
    animatingUntil_ = std::max(animatingUntil_, now() + seconds);
    updateClock();
}

void PixelGlyph::updateClock() {
    if (isVisible() && needsFrames(now())) {
        // Starting an active timer would begin its interval again and put off the next frame.
        if (!timer_.isActive()) {
            timer_.start();
        }
    } else {
        timer_.stop();
    }
}

void PixelGlyph::setSymbol(const std::string& symbol) {
    if (symbol == symbol_) {
        return;
    }
    symbol_ = symbol;
    frame_.appearedAt = now();
    animateFor(appearWindow);
    update();
}

void PixelGlyph::setHex(std::uint32_t hex) {
    frame_.hex = hex;
    update();
}

void PixelGlyph::setScanning(bool scanning) {
    frame_.scanning = scanning;
    updateClock();
    update();
}

void PixelGlyph::setBurst(int burst) {
    // Only a change of the number starts a burst; its value has no other effect here.
    if (burst == burst_) {
        return;
    }
    burst_ = burst;
    frame_.burstAt = now();
    // The clock keeps running until the burst has fallen back, not just through the fly-in window.
    animateFor(std::max(appearWindow, GlyphMotion::burstLength));
    update();
}

void PixelGlyph::setShowsGrid(bool showsGrid) {
    frame_.showsGrid = showsGrid;
    update();
}

void PixelGlyph::showEvent(QShowEvent* event) {
    frame_.appearedAt = now();
    animateFor(appearWindow);
    QWidget::showEvent(event);
}

void PixelGlyph::hideEvent(QHideEvent* event) {
    // The animation's end time is kept; being shown again starts a new fly-in anyway.
    timer_.stop();
    QWidget::hideEvent(event);
}

void PixelGlyph::paintEvent(QPaintEvent*) {
    const double s = side();
    const QPointF origin((width() - s) / 2, (height() - s) / 2);
    const double t = now();
    const GlyphFrame drawn = frame();
    if (needsFrames(t)) {
        // The stored image is dropped once the glyph moves again; the first paint at rest makes a
        // new one.
        rest_ = {};
        QPainter painter(this);
        painter.translate(origin);
        drawGlyph(painter, drawn, t, glyphMask(symbol_, frame_.grid));
        return;
    }
    // At rest nothing moves until the glyph changes: the frame is drawn once, its glow blurred once, and
    // every later paint (the page around it redrawn) shows that frame again.
    const qreal ratio = devicePixelRatioF();
    GlyphFrame still = drawn;
    // Both times are set back to their defaults in the key, because they no longer show in a
    // resting frame. Otherwise a glyph hidden and shown again would not match its own image.
    still.appearedAt = GlyphFrame{}.appearedAt;
    still.burstAt = GlyphFrame{}.burstAt;
    // Size and ratio belong to the key because the image covers the whole widget in device pixels;
    // a resize or a screen with another ratio makes a new one.
    const RestKey key{symbol_, still, size(), ratio};
    if (rest_.image.isNull() || !(rest_.key == key)) {
        QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.translate(origin);
            drawGlyph(painter, drawn, t, glyphMask(symbol_, frame_.grid));
        }
        rest_ = {key, std::move(image)};
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), rest_.image);
}

} // namespace Spacewren
