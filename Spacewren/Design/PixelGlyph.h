#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace Spacewren {

// A symbol as a square grid of cells, row-major from the top: 0 empty, 1 edge (partly covered), 2 core.
using GlyphMask = std::vector<std::uint8_t>;

// Draws `symbol` of the SymbolRegistry into a `grid` × `grid` bitmap and reads each pixel's coverage. An
// unknown symbol or an unreadable image gives the all-empty mask.
GlyphMask rasterizeSymbol(std::string_view symbol, int grid);

// The mask of `symbol` at `grid`, rasterised once per process and kept (main thread only).
const GlyphMask& glyphMask(const std::string& symbol, int grid);

// The pure motion curves of the glyph.
namespace GlyphMotion {
inline constexpr double burstLength = 1.5;
// How far a burst has gone at `sinceBurst` seconds: 0 → 1 over 0.525 s, back to 0 at 1.5 s; 0 outside.
double burstCurve(double sinceBurst);
// How far a cell with noise `u1` has flown in at `sinceAppear` seconds (ease-out cubic after a delay).
double appearProgress(double sinceAppear, double u1);
// The position of the scanning band along the diagonal at time `t`.
double scanPosition(int grid, double t);
// The per-cell noise values of the glyph: fly-in and shimmer, burst speed, glint at `tick`.
double noiseU1(int col, int row);
double noiseU2(int col, int row);
double noiseU3(int col, int row, std::int64_t tick);
} // namespace GlyphMotion

// The fields one frame of a glyph is drawn from.
struct GlyphFrame {
    std::uint32_t hex = 0xFFFFFF;
    int grid = 0;
    double cell = 0;
    double gap = 0;
    bool scanning = false;
    bool showsGrid = false;
    bool reduceMotion = false;
    double appearedAt = 0; // seconds since 2001-01-01 UTC
    double burstAt = -100;

    bool operator==(const GlyphFrame&) const = default;
};

// How one cell is drawn at a moment.
struct GlyphCell {
    bool drawn = false;
    bool rounded = true; // a flying cell; a lit empty cell is a plain square that never moves
    QPointF offset;      // motion, in cells
    QColor color;        // opacity included
    bool glows = false;  // adds to the glow layer
};

GlyphCell glyphCell(const GlyphFrame& frame, std::uint8_t mask, int col, int row, double t);

// Paints one frame of a glyph at time `t` with its top-left cell at the painter's origin.
void drawGlyph(QPainter& painter, const GlyphFrame& frame, double t, const GlyphMask& mask);

// A symbol drawn in cells of one accent colour: the cells fly in when it appears or its symbol changes, a
// diagonal light sweeps over it while scanning, the cells burst outward and fall back whenever the burst
// counter changes, and at rest the cells shimmer and glint under a soft glow. The frame clock (30 frames a
// second) runs only while something moves, and never with reduced motion.
class PixelGlyph : public QWidget {
    Q_OBJECT

  public:
    // Seconds since 2001-01-01 00:00:00 UTC.
    using Clock = std::function<double()>;

    PixelGlyph(std::string symbol, std::uint32_t hex, int grid, double cell, double gap,
               bool scanning = false, int burst = 0, bool showsGrid = false, QWidget* parent = nullptr);

    void setSymbol(const std::string& symbol);
    void setHex(std::uint32_t hex);
    void setScanning(bool scanning);
    void setBurst(int burst);
    void setShowsGrid(bool showsGrid);
    void setClock(Clock clock);

    const std::string& symbol() const { return symbol_; }
    int burst() const { return burst_; }
    double appearedAt() const { return frame_.appearedAt; }
    double burstAt() const { return frame_.burstAt; }
    // The frame as it would be drawn now (the motion switch included).
    GlyphFrame frame() const;
    double now() const;
    // Whether frames are still needed at `t`: while scanning or until the last fly-in or burst has ended.
    bool needsFrames(double t) const;
    bool isClockRunning() const { return timer_.isActive(); }
    double side() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void animateFor(double seconds);
    void updateClock();

    // The last frame drawn at rest and what it was drawn from (its timing left out: at rest it shows
    // nothing).
    struct RestKey {
        std::string symbol;
        GlyphFrame frame;
        QSize size;
        qreal ratio = 1;

        bool operator==(const RestKey&) const = default;
    };
    struct Rest {
        RestKey key;
        QImage image;
    };

    std::string symbol_;
    int burst_;
    GlyphFrame frame_;
    Rest rest_;
    double animatingUntil_ = 0;
    Clock clock_;
    QTimer timer_;
};

} // namespace Spacewren
