/*
 * Checks the dissolve effect from the painted pixels, through the threshold table that decides
 * when a cell vanishes, to the removal and insertion of a live widget. The pixel tests render a
 * blue content into an image and count the cells still purely blue. The widget test runs the event
 * loop until the callbacks arrive, then repeats the removal with reduced motion, where no waiting
 * is allowed.
 */
#include "Spacewren/Design/PixelDissolve.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelBarRendering.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Spacewren;

namespace {

// A pure blue content of 40 × 6 cells of 4 pt, dissolved to `progress` with a red accent.
QImage dissolved(double progress, bool reduceMotion = false) {
    QPixmap content(160, 24);
    content.fill(QColor(0, 0, 255));
    QImage image(160, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintDissolved(painter, content, QSizeF(160, 24), progress, 4, 0xFF0000, reduceMotion);
    return image;
}

// How many cells of column `col` still show the content.
int contentCells(const QImage& image, int col) {
    int count = 0;
    for (int row = 0; row < 6; ++row) {
        const QColor color = image.pixelColor(col * 4 + 2, row * 4 + 2);
        // A glowing cell of the band carries some red, so it doesn't count as content.
        count += color.blue() == 255 && color.red() == 0 && color.alpha() == 255 ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(PixelDissolve, SurvivingColumnsAtHalfProgress) {
    const QImage image = dissolved(0.5); // f = 0.53
    // A threshold is col × 0.55 / 40 plus noise of at most 0.45. Column 5 reaches 0.069 + 0.45 =
    // 0.519 at most, below 0.53, so no content is left there. Column 39 starts at 0.536 and keeps
    // all six cells. In between, the noise decides.
    for (int col = 0; col <= 5; ++col) {
        EXPECT_EQ(contentCells(image, col), 0) << col;
    }
    EXPECT_EQ(contentCells(image, 39), 6);
    int partly = 0;
    for (int col = 6; col <= 38; ++col) {
        partly += contentCells(image, col) > 0 && contentCells(image, col) < 6 ? 1 : 0;
    }
    EXPECT_GT(partly, 10);

    // The band: cells that have just vanished glow in the accent mixed toward white.
    int band = 0;
    const auto table = dissolveThresholds(40, 6);
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 40; ++col) {
            const double threshold = (*table)[static_cast<std::size_t>(row * 40 + col)];
            const QColor color = image.pixelColor(col * 4 + 2, row * 4 + 2);
            // With the front at 0.53, a threshold of 0.50 lies in the band and glows, 0.40 lies
            // behind it and must be fully transparent, and 0.60 isn't checked here.
            if (0.53 - 0.07 < threshold && threshold < 0.53) {
                EXPECT_GT(color.red(), 0) << col << "," << row;
                EXPECT_LT(color.blue(), 255);
                ++band;
            } else if (threshold < 0.53) {
                EXPECT_EQ(color.alpha(), 0) << col << "," << row;
            }
        }
    }
    EXPECT_GT(band, 0);
}

TEST(PixelDissolve, NothingLeftAtOneAndWholeWhenInactive) {
    const QImage gone = dissolved(1);
    for (int y = 0; y < gone.height(); ++y) {
        for (int x = 0; x < gone.width(); ++x) {
            ASSERT_EQ(gone.pixelColor(x, y).alpha(), 0) << x << "," << y;
        }
    }
    // Progress 0.0005 still counts as not started, and reduced motion leaves the content whole
    // even at 1.
    for (const QImage& whole : {dissolved(0.0005), dissolved(0.5, true), dissolved(1, true)}) {
        for (int col = 0; col < 40; ++col) {
            EXPECT_EQ(contentCells(whole, col), 6) << col;
        }
    }
}

TEST(PixelDissolve, ThresholdTable) {
    // Row-major from the top row; a left-to-right sweep plus noise.
    const auto table = dissolveThresholds(3, 2);
    ASSERT_EQ(table->size(), 6u);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            const std::uint64_t z = 40'213ULL + static_cast<std::uint64_t>(col) * 0x9E3779B97F4A7C15ULL +
                                    static_cast<std::uint64_t>(row) * 0xC2B2AE3D27D4EB4FULL;
            // Compared exactly: a formula rearranged so that it rounds differently would fail. In
            // column 2 the sweep adds 2 × 0.55 / 3, about 0.367.
            EXPECT_EQ((*table)[static_cast<std::size_t>(row * 3 + col)],
                      col * 0.55 / 3 + 0.45 * cellNoise(z));
        }
    }
    // The same table on every thread.
    std::vector<std::vector<double>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes only its own slot of a vector that no longer grows, so no lock is
        // needed; i is copied because the loop changes it meanwhile.
        threads.emplace_back([&seen, i] { seen[i] = *dissolveThresholds(3, 2); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& values : seen) {
        EXPECT_EQ(values, *table);
    }
    EXPECT_EQ(dissolveGrid(QSizeF(10, 4), 4), QSize(3, 1)); // the last column reaches past the edge
    EXPECT_EQ(dissolveGrid(QSizeF(0, 0), 4), QSize(0, 0));
}

TEST(PixelDissolve, CacheEmptiesPastThirtyTwoSizes) {
    bool emptied = false;
    // The cache may already hold sizes from earlier tests, so only the step from 33 is pinned
    // down. Even from empty, the 33rd new size fills it and the 34th leaves one entry, so 40 are
    // enough.
    for (int i = 0; i < 40; ++i) {
        const std::size_t before = dissolveThresholdCacheSize();
        dissolveThresholds(1000 + i, 3);
        const std::size_t after = dissolveThresholdCacheSize();
        EXPECT_LE(after, 33u);
        if (before == 33) {
            EXPECT_EQ(after, 1u);
            emptied = true;
        }
    }
    EXPECT_TRUE(emptied);
}

TEST(PixelDissolve, RemovalAndInsertionOfAWidget) {
    QWidget parent;
    parent.setAttribute(Qt::WA_DontShowOnScreen, true);
    parent.resize(200, 100);
    auto* row = new QWidget(&parent);
    row->setGeometry(10, 10, 120, 30);
    parent.show();

    bool removed = false;
    PixelDissolve::remove(row, 6, 0xF0883E, 0.05, [&] { removed = true; });
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(parent.findChildren<PixelDissolve*>().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return removed; }, 10'000));
    // Waited for separately, because the callback may run before the overlay has left the parent's
    // children.
    EXPECT_TRUE(QTest::qWaitFor([&] { return parent.findChildren<PixelDissolve*>().isEmpty(); }, 10'000));

    bool inserted = false;
    PixelDissolve::insert(row, 6, 0xF0883E, 0.05, [&] { inserted = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return inserted; }, 10'000));
    EXPECT_TRUE(row->isVisible());

    // With reduced motion nothing plays: the row goes at once.
    MotionPreference{true, true}.apply(&parent);
    removed = false;
    PixelDissolve::remove(row, 6, 0xF0883E, 0.05, [&] { removed = true; });
    // Checked without running the event loop, so the callback must have run before remove()
    // returned.
    EXPECT_TRUE(removed);
    EXPECT_FALSE(row->isVisible());
    EXPECT_TRUE(parent.findChildren<PixelDissolve*>().isEmpty());
}
