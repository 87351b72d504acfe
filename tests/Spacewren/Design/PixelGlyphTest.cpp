#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/MiniDiskBar.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/Theme.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Spacewren;
using Wrenbase::Category;

namespace {

constexpr double glyphStart = 700'000'000;

GlyphFrame glyphFrame(std::uint32_t hex, int grid, double cell, double gap) {
    GlyphFrame frame;
    frame.hex = hex;
    frame.grid = grid;
    frame.cell = cell;
    frame.gap = gap;
    return frame;
}

int count(const GlyphMask& mask, std::uint8_t value) {
    return static_cast<int>(std::count(mask.begin(), mask.end(), value));
}

// A mask read the plain way, from the symbol's file parsed for it alone.
GlyphMask freshMask(std::string_view symbol, int grid) {
    QSvgRenderer renderer(*SymbolRegistry::path(symbol));
    QImage image(grid, grid, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QSizeF size = renderer.viewBoxF().size();
    const double s = std::min((grid - 1) / size.width(), (grid - 1) / size.height());
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        renderer.render(&painter, QRectF((grid - s * size.width()) / 2, (grid - s * size.height()) / 2,
                                         s * size.width(), s * size.height()));
    }
    GlyphMask mask;
    for (int row = 0; row < grid; ++row) {
        for (int col = 0; col < grid; ++col) {
            const double alpha = qAlpha(image.pixel(col, row)) / 255.0;
            mask.push_back(alpha > 0.55 ? 2 : (alpha > 0.2 ? 1 : 0));
        }
    }
    return mask;
}

} // namespace

TEST(PixelGlyphMask, SameCellsWhenTheSymbolWasDrawnBefore) {
    for (const char* symbol : {"trash.fill", "sparkles", "hammer.fill", "doc.text.magnifyingglass"}) {
        (void)SymbolRegistry::image(symbol, QSize(14, 14), Qt::red, 2);
        for (int grid : {12, 15, 18}) {
            EXPECT_EQ(rasterizeSymbol(symbol, grid), freshMask(symbol, grid)) << symbol << " " << grid;
        }
    }
}

TEST(PixelGlyphMask, RasterisesCoreAndEdgeCellsAndCachesPerSymbolAndGrid) {
    const GlyphMask& trash = glyphMask("trash.fill", 15);
    ASSERT_EQ(trash.size(), 15u * 15u);
    EXPECT_GT(count(trash, 2), 20);
    EXPECT_GT(count(trash, 1), 0);
    EXPECT_GT(count(trash, 0), 0);
    // The border row and column stay clear: the symbol fits inside grid − 1 pixels.
    EXPECT_EQ(trash, rasterizeSymbol("trash.fill", 15));
    EXPECT_EQ(&glyphMask("trash.fill", 15), &trash);

    const GlyphMask& larger = glyphMask("trash.fill", 18);
    EXPECT_NE(&larger, &trash);
    EXPECT_EQ(larger.size(), 18u * 18u);

    const GlyphMask& unknown = glyphMask("no.such.symbol", 12);
    EXPECT_EQ(unknown, GlyphMask(144, 0));
    EXPECT_EQ(&glyphMask("no.such.symbol", 12), &unknown);
    EXPECT_TRUE(rasterizeSymbol("trash.fill", 0).empty());
}

TEST(PixelGlyphMotion, CurvesAtTheirKeyTimes) {
    using namespace GlyphMotion;
    struct Case {
        double sinceBurst, expected;
    };
    for (const Case& c : {Case{-0.1, 0}, Case{0, 0}, Case{0.2625, 0.75}, Case{0.525, 1}, Case{1.0125, 0.5},
                          Case{1.4999, 0}, Case{1.5, 0}, Case{3, 0}}) {
        EXPECT_NEAR(burstCurve(c.sinceBurst), c.expected, 1e-3) << c.sinceBurst;
    }
    // Fly-in: waits 0.35 × u1, then eases out over 0.4 s.
    EXPECT_EQ(appearProgress(0, 0), 0);
    EXPECT_NEAR(appearProgress(0.2, 0), 0.875, 1e-9);
    EXPECT_EQ(appearProgress(0.4, 0), 1);
    EXPECT_EQ(appearProgress(0.35, 1), 0);
    EXPECT_EQ(appearProgress(0.75, 1), 1);
    // The band runs from −4 to grid + 4 once every 1/0.9 s.
    EXPECT_NEAR(scanPosition(10, 0), -4, 1e-9);
    EXPECT_NEAR(scanPosition(10, 0.5 / 0.9), 5, 1e-9);
    EXPECT_NEAR(scanPosition(10, 0.99999 / 0.9), 14, 1e-3);
    for (double u : {noiseU1(3, 4), noiseU2(3, 4), noiseU3(3, 4, 17)}) {
        EXPECT_GE(u, 0);
        EXPECT_LT(u, 1);
    }
    EXPECT_NE(noiseU1(3, 4), noiseU1(4, 3));
}

TEST(PixelGlyphCell, RestFlyInBurstScanAndReducedMotion) {
    GlyphFrame frame = glyphFrame(0x4F8FE8, 12, 4, 1);
    frame.appearedAt = glyphStart;

    // At the moment of appearing nothing is drawn; 0.75 s later every cell is home.
    EXPECT_FALSE(glyphCell(frame, 2, 0, 0, glyphStart).drawn);
    const GlyphCell home = glyphCell(frame, 2, 0, 0, glyphStart + 0.75);
    ASSERT_TRUE(home.drawn);
    EXPECT_EQ(home.offset, QPointF(0, 0));
    EXPECT_TRUE(home.glows);
    EXPECT_FALSE(glyphCell(frame, 1, 0, 0, glyphStart + 0.75).glows);
    EXPECT_FALSE(glyphCell(frame, 0, 0, 0, glyphStart + 0.75).drawn);

    // A burst pushes a corner cell outward and whitens it; at its peak the whitening is 1.
    frame.burstAt = glyphStart + 1;
    const GlyphCell burst = glyphCell(frame, 2, 0, 0, glyphStart + 1.525);
    EXPECT_LT(burst.offset.x(), -1);
    EXPECT_LT(burst.offset.y(), -1);
    const QColor whitenedHalf = blendedColor(0x4F8FE8, 0.5);
    EXPECT_NEAR(burst.color.redF(), whitenedHalf.redF(), 1e-3);
    EXPECT_GE(burst.color.alphaF(), 0.9 * 0.4 - 1e-3);
    EXPECT_LE(burst.color.alphaF(), 0.4 + 1e-3);
    EXPECT_EQ(glyphCell(frame, 2, 0, 0, glyphStart + 2.5).offset, QPointF(0, 0));

    // On the scan line the cell is whitened by 0.7, whatever the burst; empty cells light at 0.22.
    frame.scanning = true;
    // A moment during the burst at which the band stands at position 1.
    const double t = (std::floor(0.9 * (glyphStart + 1.2)) + 0.25) / 0.9;
    ASSERT_GT(GlyphMotion::burstCurve(t - frame.burstAt), 0.2);
    int onLine = -1;
    for (int col = 0; col < 12 && onLine < 0; ++col) {
        if (std::abs(col / 2.0 - GlyphMotion::scanPosition(12, t)) < 1.6) {
            onLine = col;
        }
    }
    ASSERT_GE(onLine, 0);
    const GlyphCell scanned = glyphCell(frame, 2, onLine, 0, t);
    EXPECT_NEAR(scanned.color.redF(), blendedColor(0x4F8FE8, 0.7).redF(), 1e-3);
    const GlyphCell lit = glyphCell(frame, 0, onLine, 0, t);
    ASSERT_TRUE(lit.drawn);
    EXPECT_FALSE(lit.rounded);
    EXPECT_NEAR(lit.color.alphaF(), 0.22, 1e-3);

    // Reduced motion: complete, still, no burst.
    frame.reduceMotion = true;
    frame.scanning = false;
    const GlyphCell still = glyphCell(frame, 2, 0, 0, glyphStart + 1.2);
    EXPECT_EQ(still.offset, QPointF(0, 0));
}

TEST(PixelGlyphCell, OnlyRestingCoreCellsGlint) {
    GlyphFrame frame = glyphFrame(0x5BDB75, 10, 3, 1);
    frame.reduceMotion = true;
    // Find a quarter-second tick at which cell (2, 3) glints.
    std::int64_t tick = 0;
    while (GlyphMotion::noiseU3(2, 3, tick) <= 0.985) {
        ++tick;
    }
    const double t = tick / 4.0 + 0.01;
    const QColor glint = blendedColor(0x5BDB75, 0.75);
    EXPECT_NEAR(glyphCell(frame, 2, 2, 3, t).color.redF(), glint.redF(), 1e-3);
    EXPECT_NEAR(glyphCell(frame, 1, 2, 3, t).color.redF(), hexColor(0x5BDB75).redF(), 1e-3);
}

// Resting cells are drawn from kept stamps; a painter that is more than moved draws each shape itself. Both
// give the same pixels, at a place between pixels, in the middle of a scan, on ordinary and doubled pixels.
TEST(PixelGlyphDrawing, RestingCellsLookTheSameWhetherStampedOrDrawnEachTime) {
    GlyphFrame frame = glyphFrame(0x4F8FE8, 18, 5, 1.4);
    frame.scanning = true;
    frame.showsGrid = true;
    frame.appearedAt = glyphStart;
    const GlyphMask mask = glyphMask("internaldrive.fill", frame.grid);
    for (const qreal ratio : {1.0, 2.0}) {
        for (const double t : {glyphStart + 3.1, glyphStart + 3.4}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", " << t - glyphStart << " s");
            const auto render = [&](const QTransform& transform) {
                QImage image(QSize(140, 140) * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                painter.setTransform(transform);
                drawGlyph(painter, frame, t, mask);
                return image;
            };
            const QImage stamped = render(QTransform::fromTranslate(3.3, 2.7));
            // Scaled by next to nothing: the same places, but no stamp may stand in.
            const QImage drawn = render(QTransform(1 + 1e-9, 0, 0, 1, 3.3, 2.7));
            int worst = 0;
            int lit = 0;
            for (int y = 0; y < stamped.height(); ++y) {
                for (int x = 0; x < stamped.width(); ++x) {
                    const QRgb a = stamped.pixel(x, y);
                    const QRgb b = drawn.pixel(x, y);
                    lit += qAlpha(a) > 0 ? 1 : 0;
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            }
            EXPECT_GT(lit, 1000 * ratio * ratio);
            // An opacity over a stamp rounds a little differently from a colour's own alpha, and the glow is
            // sampled anew under a scale; a cell an eighth of a pixel off differs by more than three times
            // this.
            EXPECT_LE(worst, 8);
        }
    }
}

TEST(PixelGlyphView, ClockRunsUntilTheBurstHasFallenBack) {
    double clock = glyphStart;
    PixelGlyph glyph("trash.fill", 0xE5484D, 12, 4, 1);
    glyph.setClock([&clock] { return clock; });
    glyph.setAttribute(Qt::WA_DontShowOnScreen, true);
    glyph.show();
    EXPECT_EQ(glyph.appearedAt(), glyphStart);
    EXPECT_TRUE(glyph.isClockRunning());
    EXPECT_TRUE(glyph.needsFrames(glyphStart + 1.1));
    EXPECT_FALSE(glyph.needsFrames(glyphStart + 1.25));

    clock = glyphStart + 5;
    glyph.setBurst(1);
    EXPECT_EQ(glyph.burstAt(), glyphStart + 5);
    // Past the 1.2-s window the burst is still under way: frames go on until it ends.
    EXPECT_TRUE(glyph.needsFrames(glyphStart + 6.3));
    EXPECT_FALSE(glyph.needsFrames(glyphStart + 6.55));
    glyph.setBurst(1);
    EXPECT_EQ(glyph.burstAt(), glyphStart + 5);

    // A new symbol replays the fly-in; scanning keeps the clock going.
    clock = glyphStart + 10;
    glyph.setSymbol("folder.fill");
    EXPECT_EQ(glyph.appearedAt(), glyphStart + 10);
    glyph.setScanning(true);
    EXPECT_TRUE(glyph.needsFrames(glyphStart + 100));

    // Reduced motion pauses the clock.
    MotionPreference{true, true}.apply(&glyph);
    EXPECT_FALSE(glyph.needsFrames(glyphStart + 10));
    EXPECT_TRUE(glyph.frame().reduceMotion);
}

TEST(PixelGlyphView, CreatedWithABurstPlaysNone) {
    PixelGlyph glyph("trash.fill", 0xE5484D, 12, 4, 1, false, 1);
    EXPECT_EQ(glyph.burstAt(), -100);
    EXPECT_EQ(glyph.sizeHint(), QSize(59, 59));
}

TEST(PixelDots, PulseOneAfterAnotherOrStandStill) {
    EXPECT_EQ(dotOpacity(0, true, 3), 0.6);
    EXPECT_EQ(dotOpacity(2, true, 3), 0.6);
    EXPECT_NEAR(dotOpacity(0, false, std::acos(0.0) / 5), 1.0, 1e-9);
    EXPECT_NEAR(dotOpacity(1, false, 0.9 / 5 + std::acos(0.0) / 5), 1.0, 1e-9);
    EXPECT_NEAR(dotOpacity(0, false, 3.14159265358979 * 1.5 / 5), 0.25, 1e-9);
}

TEST(MiniDiskBar, ColumnsHeightAndCells) {
    EXPECT_EQ(miniBarColumns(2), 1);
    EXPECT_EQ(miniBarColumns(43.5), 10);
    EXPECT_DOUBLE_EQ(miniBarHeight(2), 7.5);

    // 10 columns, apps half the disk: columns 0–4 blue, 5–9 faint.
    QImage image(45, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        drawMiniBar(painter, {{Category::apps, 50}}, 100, 2, 43.5);
    }
    EXPECT_EQ(image.pixelColor(1, 1), hexColor(categoryHex(Category::apps)));
    EXPECT_EQ(image.pixelColor(4 * 4.5 + 1, 4.5 + 1), hexColor(categoryHex(Category::apps)));
    const QColor free = image.pixelColor(5 * 4.5 + 1, 1);
    EXPECT_GT(free.red(), 0);
    EXPECT_LT(free.red(), 40);
    EXPECT_EQ(image.pixelColor(3, 1), QColor(Qt::black)); // the gap between cells
}
