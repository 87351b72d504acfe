#include "Spacewren/Design/PixelBarRendering.h"
#include "Spacewren/Design/Theme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Spacewren;
using Wrenbase::Category;

namespace {

QImage render(const PixelBarFrame& frame, double t, int width = 200) {
    QImage image(width, 44 + frame.rows * 6 + 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawBar(painter, width, t, frame);
    return image;
}

// Resting segments of the given widths, seed 7.
PixelBarFrame segments(int rows, std::initializer_list<std::pair<Category, double>> widths) {
    PixelBarFrame frame;
    frame.rows = rows;
    frame.seed = 7;
    for (const auto& [category, width] : widths) {
        frame.transitions[category] = WidthTransition{width, width, 0, 0};
    }
    return frame;
}

// The colour at the centre of the cell in column `k`, row `j` of a segment starting at x 1.
QColor cellColor(const QImage& image, int k, int j, double x = 1) {
    return image.pixelColor(static_cast<int>(x + 6 * k + 2), 45 + 6 * j + 2);
}

} // namespace

TEST(CellNoise, SplitMixOutputs) {
    // The first outputs of SplitMix64 seeded with 0: the state advances by the golden-ratio increment.
    const std::uint64_t gamma = 0x9E3779B97F4A7C15ULL;
    const std::uint64_t expected[] = {0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL, 0x06C45D188009454FULL};
    for (std::uint64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cellNoise(gamma * (i + 1)), static_cast<double>(expected[i] >> 11) * 0x1.0p-53) << i;
    }
    EXPECT_EQ(cellNoise(0), 0.0);
    for (std::uint64_t z : {1ULL, 42ULL, ~0ULL, 0x8000000000000000ULL}) {
        double value = cellNoise(z);
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
    }
}

TEST(CellBase, Formula) {
    EXPECT_EQ(cellBase(7, 0, 0, 0), 7 + 0x100000001B3ULL);
    EXPECT_EQ(cellBase(7, 2, 3, 4),
              7 + 3 * 0x100000001B3ULL + 3 * 0x9E3779B97F4A7C15ULL + 4 * 0xC2B2AE3D27D4EB4FULL);
}

TEST(DrawBar, SameInputsSamePictureAndCategoriesDiffer) {
    const PixelBarFrame frame = segments(6, {{Category::apps, 10}, {Category::developer, 10}});
    const QImage first = render(frame, 5);
    EXPECT_EQ(first, render(frame, 5));

    // Apps takes columns 0-9, developer 10-19: equal widths, different patterns (lit cells in other places).
    int differences = 0;
    for (int k = 0; k < 10; ++k) {
        for (int j = 0; j < 6; ++j) {
            const bool appsLit = cellColor(first, k, j).alpha() == 255;
            const bool developerLit = cellColor(first, k, j, 61).alpha() == 255;
            differences += appsLit != developerLit ? 1 : 0;
        }
    }
    EXPECT_GT(differences, 0);
}

TEST(CellShade, RowsLevelsAndShades) {
    EXPECT_DOUBLE_EQ(cellLevel(0, 1), 0.08); // one row: div 1
    EXPECT_DOUBLE_EQ(cellLevel(0, 2), 0.08);
    EXPECT_DOUBLE_EQ(cellLevel(1, 2), 0.58);
    EXPECT_DOUBLE_EQ(cellLevel(17, 18), 0.58);

    // Find bases whose noise falls in each band of a level of 0.3.
    std::optional<std::uint64_t> litBase, halfBase, dimBase;
    for (std::uint64_t z = 1; !(litBase && halfBase && dimBase); ++z) {
        const double q = cellNoise(z);
        (q < 0.3 ? litBase : q < 0.4 ? halfBase : dimBase) = z;
    }
    struct Case {
        std::uint64_t base;
        bool shimmer;
        bool last;
        double frac;
        CellShade expected;
    };
    const std::vector<Case> cases = {
        {*litBase, false, false, 0, CellShade::lit},
        {*halfBase, false, false, 0, CellShade::half},
        {*dimBase, false, false, 0, CellShade::dim},
        {*litBase, false, true, 0.4, CellShade::partial},
        {*halfBase, false, true, 0.4, CellShade::partial},
        {*dimBase, false, true, 0.4, CellShade::dim},    // dim cells stay dim in the last column
        {*litBase, false, true, 0.0005, CellShade::lit}, // a fraction up to 0.001 is an ordinary column
        {*dimBase, true, true, 0, CellShade::edge},      // the last column of a scanned segment
        {*litBase, true, false, 0, CellShade::dim},      // shimmer uses the noise shifted by the tick
    };
    for (const Case& c : cases) {
        const std::uint64_t tick = 0;
        CellShade expected = c.expected;
        if (c.shimmer && !c.last) {
            expected = cellNoise(c.base + tick) < 0.4 ? CellShade::spark : CellShade::dim;
        }
        EXPECT_EQ(cellShade(c.base, 0.3, c.shimmer, c.last, c.frac, tick), expected) << c.base;
    }
    // The spark pattern moves with the tick.
    int changes = 0;
    for (std::uint64_t tick = 0; tick < 20; ++tick) {
        changes += cellShade(*litBase, 0.3, true, false, 0, tick) !=
                   cellShade(*litBase, 0.3, true, false, 0, tick + 1);
    }
    EXPECT_GT(changes, 0);
}

TEST(CellShade, Fills) {
    const std::uint32_t hex = 0xE13CA1;
    EXPECT_NEAR(cellFill(CellShade::dim, hex, 1, 0).alphaF(), 0.16, 0.002);
    EXPECT_NEAR(cellFill(CellShade::half, hex, 1, 0).alphaF(), 0.5, 0.002);
    EXPECT_NEAR(cellFill(CellShade::lit, hex, 0.28, 0).alphaF(), 0.28, 0.002);
    EXPECT_NEAR(cellFill(CellShade::partial, hex, 1, 0.4).alphaF(), 0.496, 0.002);
    EXPECT_EQ(cellFill(CellShade::lit, hex, 1, 0).rgb(), hexColor(hex).rgb());
    EXPECT_EQ(cellFill(CellShade::spark, hex, 1, 0).rgb(), blendedColor(hex, 0.45).rgb());
    EXPECT_EQ(cellFill(CellShade::edge, hex, 1, 0).rgb(), blendedColor(hex, 0.75).rgb());
}

TEST(DrawBar, CellsDrawnInTheirShades) {
    // A wide segment of ten rows: its middle cells lie beyond the reach of the outline's glow.
    const int rows = 10;
    const QImage image = render(segments(rows, {{Category::photos, 30}}), 0);
    int lit = 0;
    for (int k = 8; k < 22; ++k) {
        for (int j = 3; j < 7; ++j) {
            const std::uint64_t base =
                cellBase(7, 2, static_cast<std::uint64_t>(k), static_cast<std::uint64_t>(j));
            const CellShade shade = cellShade(base, cellLevel(j, rows), false, false, 0, 0);
            // Each cell lies over the segment's tint (photos at 0.1).
            const double alpha = 1 - 0.9 * (1 - cellFill(shade, 0xE13CA1, 1, 0).alphaF());
            EXPECT_NEAR(cellColor(image, k, j).alphaF(), alpha, 0.02) << k << "," << j;
            lit += shade == CellShade::lit ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 0);
}

TEST(DrawBar, NarrowSegmentsSkippedButKeepTheirHashPosition) {
    const PixelBarFrame frame = segments(3, {{Category::apps, 0.01}, {Category::developer, 5}});
    const PixelBarFrame alone = segments(3, {{Category::developer, 5}});
    // Developer starts at x 1 either way and draws the same cells: the narrow apps segment takes no room.
    EXPECT_EQ(render(frame, 0), render(alone, 0));
}

TEST(DrawBar, FreeAreaFillsTheRestOfTheWidth) {
    PixelBarFrame frame;
    frame.rows = 2;
    const QImage image = render(frame, 0, 100); // floor(100 / 6) = 16 free columns from x 1
    for (int i = 0; i < 16; ++i) {
        EXPECT_GT(cellColor(image, i, 0).alpha(), 0) << i;
        EXPECT_GT(cellColor(image, i, 1).alpha(), 0) << i;
    }
    EXPECT_EQ(image.pixelColor(1 + 6 * 16 + 2, 47).alpha(), 0);
}

TEST(DrawBar, ParticlesLiveFromTheirStartUntilTheirLifetime) {
    PixelBarFrame frame;
    frame.rows = 1;
    ParticleBurst burst;
    burst.category = Category::movies;
    burst.start = 10;
    burst.xOffset = 101;
    burst.particles.push_back({QPointF(0, 100), QPointF(0, 0), 1.0, 0});
    frame.bursts.push_back(burst);
    auto particleAlpha = [&](double t) {
        // The free area is not drawn here (width 0), so any colour comes from the particle.
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawBar(painter, 0, t, frame);
        painter.end();
        const double age = t - 10;
        return image.pixelColor(103, static_cast<int>(147 - 50 * age * age)).alpha();
    };
    EXPECT_EQ(particleAlpha(9.99), 0);
    EXPECT_EQ(particleAlpha(10), 255);
    EXPECT_NEAR(particleAlpha(10.5), 128, 2);
    EXPECT_EQ(particleAlpha(11), 0);
}

TEST(SpawnBurst, ShedsLitCellsRightwardAndUpward) {
    const ParticleBurst burst = spawnBurst(Category::caches, 7, 7, 18, 61, 3, 5, 42);
    EXPECT_EQ(burst.category, Category::caches);
    EXPECT_EQ(burst.start, 42);
    EXPECT_EQ(burst.xOffset, 61);
    std::size_t expected = 0;
    for (int u = 3; u <= 5; ++u) {
        for (int j = 0; j < 18; ++j) {
            const double r = j / 17.0;
            if (cellNoise(cellBase(7, 7, static_cast<std::uint64_t>(u), static_cast<std::uint64_t>(j))) <
                r * r * r * 0.5 + 0.08 + 0.1) {
                ++expected;
            }
        }
    }
    ASSERT_EQ(burst.particles.size(), expected);
    for (const auto& particle : burst.particles) {
        EXPECT_GE(particle.velocity.x(), 30);
        EXPECT_LT(particle.velocity.x(), 160);
        EXPECT_GE(particle.velocity.y(), -150);
        EXPECT_LT(particle.velocity.y(), -10);
        EXPECT_GE(particle.lifetime, 0.7);
        EXPECT_LT(particle.lifetime, 1.2);
        EXPECT_TRUE(particle.whiteness == 0 || particle.whiteness == 0.6);
        EXPECT_GE(particle.origin.x(), 18);
        EXPECT_LE(particle.origin.x(), 30);
    }
}

TEST(SpawnBurst, KeepsTheLastFourHundred) {
    // 100 columns of 18 rows shed far more than 400 particles.
    const ParticleBurst all = spawnBurst(Category::apps, 0, 7, 18, 1, 0, 99, 0);
    ASSERT_EQ(all.particles.size(), 400u);
    // The kept ones are the columns nearest the old end.
    EXPECT_GE(all.particles.back().origin.x(), 6 * 95);
    EXPECT_GT(all.particles.front().origin.x(), 0);
    const ParticleBurst tail = spawnBurst(Category::apps, 0, 7, 18, 1, 80, 99, 0);
    ASSERT_LE(tail.particles.size(), 400u);
    // Every particle of the tail columns is kept, in the same order, at the end of the big burst.
    const std::size_t offset = all.particles.size() - tail.particles.size();
    for (std::size_t i = 0; i < tail.particles.size(); ++i) {
        EXPECT_EQ(all.particles[offset + i].origin, tail.particles[i].origin);
    }
}
