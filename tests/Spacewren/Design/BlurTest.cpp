/*
 * Compares the blur with a slow reference that is simple enough to check by reading. The reference
 * turns a radius into three box widths and averages along rows, then columns, for each width.
 * Noise, single rows and columns, and glow-like squares are run through both, and the images must
 * be equal, not merely close. Further checks cover calls in a row, conversion of the pixel format
 * and a radius of zero.
 */
#include "Spacewren/Design/Blur.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace Spacewren;

namespace {

// The blur written plainly: three box passes each way over every pixel, one channel at a time. The glows
// drawn so far came from this; the blur must give them pixel for pixel.
std::array<int, 3> referenceBoxSizes(double sigma) {
    // The width three equal boxes would need to spread as much as a Gaussian of this sigma. It is
    // seldom a whole odd number, so the nearest odd widths below and above are mixed.
    double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    // An even box has no centre pixel and would shift the image, so the width is taken down to an
    // odd one.
    if (lower % 2 == 0) {
        --lower;
    }
    // The number of passes that use the smaller width. For sigma 3, ideal is 6.08 and lower goes
    // from 6 to 5; m is (108 - 75 - 60 - 9) / -24 = 1.5, rounded to 2, which gives the widths 5, 5
    // and 7.
    const double m = (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int smaller = static_cast<int>(std::lround(m));
    return {0 < smaller ? lower : lower + 2, 1 < smaller ? lower : lower + 2,
            2 < smaller ? lower : lower + 2};
}

QImage referenceBlur(QImage image, double radius) {
    // Colours must be premultiplied before averaging, or the hidden colour of transparent pixels
    // would bleed into their neighbours.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    auto channel = [](QRgb px, int c) { return (px >> (8 * c)) & 0xFFu; };
    for (int box : referenceBoxSizes(radius)) {
        const int r = (box - 1) / 2;
        // One over the box width as a 24-bit fraction, rounded down. For width 5 it is 3355443:
        // five samples of 255 sum to 1275, and the product plus one half, shifted back, is 255
        // again.
        const std::uint32_t scale = (1u << 24) / static_cast<std::uint32_t>(2 * r + 1);
        auto pass = [&](bool rows) {
            // Each pass reads from a copy, as pixels already averaged would otherwise feed into
            // the sums of those after them.
            const QImage in = image.copy();
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    QRgb out = 0;
                    for (int c = 0; c < 4; ++c) {
                        std::uint64_t sum = 0;
                        for (int i = -r; i <= r; ++i) {
                            // Past an edge the edge pixel is repeated, so the divisor stays the
                            // full width, even in an image one pixel wide.
                            const int sx = rows ? std::clamp(x + i, 0, w - 1) : x;
                            const int sy = rows ? y : std::clamp(y + i, 0, h - 1);
                            sum += channel(reinterpret_cast<const QRgb*>(in.constScanLine(sy))[sx], c);
                        }
                        const std::uint64_t value =
                            std::min<std::uint64_t>((sum * scale + (1u << 23)) >> 24, 255);
                        out |= static_cast<QRgb>(value) << (8 * c);
                    }
                    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = out;
                }
            }
        };
        // Every pass rounds to whole bytes, so the order of rows and columns can show in the
        // result and has to stay as it is.
        pass(true);
        pass(false);
    }
    return image;
}

QImage clearImage(int w, int h) {
    // A new QImage holds undefined pixels until it is filled.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage blurNoise(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    QImage image = clearImage(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // No colour may exceed its alpha in a premultiplied pixel, hence the modulo a + 1,
            // which is also never zero.
            const auto a = static_cast<int>(random() % 256);
            image.setPixel(x, y,
                           qRgba(static_cast<int>(random() % static_cast<unsigned>(a + 1)),
                                 static_cast<int>(random() % static_cast<unsigned>(a + 1)),
                                 static_cast<int>(random() % static_cast<unsigned>(a + 1)), a));
        }
    }
    return image;
}

// Glow-like layers: a few antialiased squares of one colour in a wide transparent margin, or pressed
// against the edges.
QImage glowSquares(int w, int h, std::vector<QRectF> cells, QColor color) {
    QImage image = clearImage(w, h);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // One path for all cells, filled by Qt's default odd-even rule: where two cells overlap, the
    // area stays clear.
    QPainterPath path;
    for (const QRectF& cell : cells) {
        path.addRect(cell);
    }
    painter.fillPath(path, color);
    return image;
}

} // namespace

TEST(BlurImage, SamePixelsAsThePlainPasses) {
    struct Case {
        const char* name;
        QImage image;
        double radius;
    };
    const QColor glow = QColor::fromRgbF(0.3f, 0.56f, 0.91f, 0.55f);
    const std::vector<Case> cases = {
        {"noise", blurNoise(37, 23, 1), 2.2},
        {"noise, wide radius", blurNoise(19, 41, 2), 9.5},
        {"one pixel", blurNoise(1, 1, 3), 3},
        {"one row", blurNoise(40, 1, 4), 1.7},
        {"one column", blurNoise(1, 40, 5), 1.7},
        {"sparse cells in a margin",
         glowSquares(90, 70, {{30.3, 20.6, 1.9, 1.9}, {52.1, 41.4, 1.9, 1.9}}, glow), 3.04},
        {"cells against every edge", glowSquares(40, 30, {{0, 0, 3.4, 3.4}, {36.6, 26.6, 3.4, 3.4}}, glow),
         5.44},
        {"overlapping cells",
         glowSquares(64, 64, {{20.2, 20.7, 6, 6}, {23.1, 22.9, 6, 6}, {40, 10, 9, 30}}, glow), 2.6},
        {"a single lit pixel", glowSquares(25, 25, {{12, 12, 1, 1}}, Qt::white), 4},
        {"all transparent", clearImage(30, 20), 3},
    };
    for (const Case& c : cases) {
        QImage blurred = c.image;
        blurImage(blurred, c.radius);
        EXPECT_EQ(blurred, referenceBlur(c.image, c.radius)) << c.name;
    }
    // Twice in a row at other sizes: nothing of one call leaks into the next.
    QImage big = glowSquares(120, 80, {{50, 30, 4, 4}}, glow);
    QImage small = glowSquares(30, 30, {{14, 14, 2, 2}}, glow);
    blurImage(big, 6);
    blurImage(small, 2);
    // Blurring works in place, so the inputs are drawn afresh for the reference.
    EXPECT_EQ(big, referenceBlur(glowSquares(120, 80, {{50, 30, 4, 4}}, glow), 6));
    EXPECT_EQ(small, referenceBlur(glowSquares(30, 30, {{14, 14, 2, 2}}, glow), 2));
}

TEST(BlurImage, OtherFormatsAreConvertedAndNothingIsDoneForNoRadius) {
    QImage straight(16, 12, QImage::Format_ARGB32);
    straight.fill(QColor(200, 40, 90, 120));
    straight.setPixel(3, 3, qRgba(0, 0, 0, 0));
    QImage blurred = straight;
    blurImage(blurred, 2.5);
    EXPECT_EQ(blurred.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(blurred, referenceBlur(straight, 2.5));

    const QImage image = blurNoise(10, 10, 7);
    QImage untouched = image;
    blurImage(untouched, 0);
    EXPECT_EQ(untouched, image);
}
