/*
 * Checks the treemap layout, which gives each value a tile at the same index inside a given
 * rectangle, in the caller's order. Fixed cases pin exact coordinates, with the zero rectangle
 * standing for a value that gets no place. The last test checks general properties on awkward
 * numbers: finite tiles, within bounds, with areas in proportion.
 */
#include "Wrenbase/Scan/Treemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Wrenbase;
using Treemap::Rect;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

void expectNear(const std::vector<Rect>& actual, const std::vector<Rect>& expected, double tolerance) {
    // A failed ASSERT leaves only this helper, which is enough to keep the loop from reading past
    // the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "tile " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "tile " << i;
        EXPECT_NEAR(actual[i].width, expected[i].width, tolerance) << "tile " << i;
        EXPECT_NEAR(actual[i].height, expected[i].height, tolerance) << "tile " << i;
    }
}

bool isFinite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

} // namespace

TEST(Treemap, WorkedExample) {
    // The values sum to 24. The two sixes take half the width, 300, and share its height of 400.
    // In the remaining 300 by 400, the values 4 and 3 form a row of height 7/12 of 400, or 233.33,
    // split into widths of 4/7 and 3/7 of 300. The last three fill the remaining 166.67, with 2/5
    // of 300 giving 120.
    auto tiles = Treemap::layout({6, 6, 4, 3, 2, 2, 1}, Rect{0, 0, 600, 400});
    expectNear(tiles,
               {{0, 0, 300, 200},
                {0, 200, 300, 200},
                {300, 0, 171.43, 233.33},
                {471.43, 0, 128.57, 233.33},
                {300, 233.33, 120, 166.67},
                {420, 233.33, 120, 166.67},
                {540, 233.33, 60, 166.67}},
               0.005);
}

TEST(Treemap, ExactLayouts) {
    struct Case {
        const char* name;
        std::vector<double> values;
        Rect rect;
        std::vector<Rect> expected;
    };
    const Rect zero{};
    // Values that are not positive and finite keep their index but take no share: {3, 0, -2, 1} is
    // laid out as 3 and 1, so the first tile is 75 of 100 wide. In the tie case one tile alone
    // would measure 50 by 100 and two in a column 100 by 50 each; the shapes are equally long, and
    // the second value joins. A rectangle without a finite, positive area gives zero rectangles
    // for all values.
    const Case cases[] = {
        {"empty list", {}, {0, 0, 10, 10}, {}},
        {"nothing positive", {0, -1, notANumber}, {0, 0, 10, 10}, {zero, zero, zero}},
        {"zero width", {1, 2}, {0, 0, 0, 10}, {zero, zero}},
        {"zero height", {1, 2}, {5, 5, 10, 0}, {zero, zero}},
        {"negative size", {1, 2}, {0, 0, -10, 10}, {zero, zero}},
        {"non-positive values skipped in place",
         {3, 0, -2, 1},
         {0, 0, 100, 50},
         {{0, 0, 75, 50}, zero, zero, {75, 0, 25, 50}}},
        {"origin carried", {3, 1}, {10, 20, 100, 50}, {{10, 20, 75, 50}, {85, 20, 25, 50}}},
        {"tie joins the row", {1, 1}, {0, 0, 100, 100}, {{0, 0, 100, 50}, {0, 50, 100, 50}}},
        {"tall rectangle fills rows from the top",
         {1, 1},
         {0, 0, 50, 200},
         {{0, 0, 50, 100}, {0, 100, 50, 100}}},
        {"single positive value fills the rectangle",
         {0, 5, -3},
         {10, 20, 30, 40},
         {zero, {10, 20, 30, 40}, zero}},
        {"NaN and infinities take no part",
         {notANumber, 3, infinity, 1, -infinity},
         {0, 0, 100, 50},
         {zero, {0, 0, 75, 50}, zero, {75, 0, 25, 50}, zero}},
        {"infinite rectangle", {1, 2}, {0, 0, infinity, 10}, {zero, zero}},
        {"NaN origin", {1, 2}, {notANumber, 0, 10, 10}, {zero, zero}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(Treemap::layout(c.values, c.rect), c.expected, 1e-9);
    }
}

TEST(Treemap, OrderIsTheCallers) {
    // Sorting by size inside the layout would put the tile of 3 in the same place both times.
    auto forward = Treemap::layout({1, 2, 3}, Rect{0, 0, 60, 40});
    auto backward = Treemap::layout({3, 2, 1}, Rect{0, 0, 60, 40});
    EXPECT_NE(forward[2], backward[0]); // the tile of 3 lies elsewhere
    EXPECT_EQ(forward[0].x, 0);
    EXPECT_EQ(backward[0].x, 0);
}

// Whatever the values, tiles stay finite, inside the rectangle, and share its area in proportion; a share
// too small to place gets the zero rectangle.
TEST(Treemap, TilesCoverTheRectangleInProportion) {
    // Some lists strain doubles: adding 1e-20 to 1 changes nothing, and the sum of three times
    // 1e308 is beyond the largest double.
    const std::vector<std::vector<double>> inputs = {
        {6, 6, 4, 3, 2, 2, 1},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {100, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1e-20},
        {1, 1e-300, 5e-324},
        {1e308, 1e308, 1e308},
        {0.5, 0.25, 0.125, 0.0625, 0.03125},
    };
    const Rect rect{3, 7, 310, 170};
    for (const auto& values : inputs) {
        auto tiles = Treemap::layout(values, rect);
        ASSERT_EQ(tiles.size(), values.size());
        double sum = 0;
        for (double v : values) {
            // Dividing by the first value before adding keeps the sum finite, so three times 1e308
            // adds up to 3. It requires that no list begins with zero.
            sum += v / values.front();
        }
        double covered = 0;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const Rect& t = tiles[i];
            ASSERT_TRUE(isFinite(t)) << i;
            EXPECT_GE(t.width, 0);
            EXPECT_GE(t.height, 0);
            double share = values[i] / values.front() / sum;
            if (t == Rect{}) {
                // Too small for a tile of its own: only a share that doubles cannot place.
                EXPECT_LT(share, 1e-15) << i;
                // The zero rectangle lies at 0, 0, outside a rectangle that starts at 3, 7, so the
                // bounds checks below would fail for it.
                continue;
            }
            EXPECT_GE(t.x, rect.x - 1e-9);
            EXPECT_GE(t.y, rect.y - 1e-9);
            EXPECT_LE(t.x + t.width, rect.x + rect.width + 1e-6);
            EXPECT_LE(t.y + t.height, rect.y + rect.height + 1e-6);
            // The tolerance follows the whole area: 310 by 170 is 52,700, which allows an error of
            // 0.0527 per tile.
            EXPECT_NEAR(t.width * t.height, share * rect.width * rect.height, 1e-6 * rect.width * rect.height)
                << i;
            covered += t.width * t.height;
        }
        EXPECT_NEAR(covered, rect.width * rect.height, 1e-6 * rect.width * rect.height);
    }
}
