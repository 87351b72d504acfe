/*
 * Checks the arithmetic behind the pixel bar without drawing anything: how a fixed number of cells
 * is shared among the categories by bytes, and how a segment's width moves from one value to
 * another over time. Both tests are tables of inputs and exact results, so a change in rounding,
 * tie-breaking or easing shows up as a failing row.
 */
#include "Spacewren/Design/PixelBarLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Spacewren;
using Wrenbase::Category;

namespace {

// Counts in category order.
std::vector<int> counts(const std::map<Category, std::int64_t>& categories, std::int64_t total, int cells) {
    std::vector<int> result;
    auto pairs = pixelBarCells(categories, total, cells);
    // Categories without bytes are listed too, which is what lets `expected` be matched by
    // position.
    EXPECT_EQ(pairs.size(), 9u);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i].first, Wrenbase::allCategories[i]);
        result.push_back(pairs[i].second);
    }
    return result;
}

// `expected` follows the order of allCategories, with apps first and trash last.
struct CellCase {
    const char* name;
    std::map<Category, std::int64_t> categories;
    std::int64_t total;
    int cells;
    std::vector<int> expected;
};

} // namespace

TEST(PixelBarCells, Table) {
    // Overflow: apps alone would take 9 or 10 of the 10 cells and the four single bytes are raised
    // to 1 each, so apps pays for the excess and ends at 6. Tie: 2 + 2 + 1 + 1 is one more than 5,
    // and apps, the earlier of the two largest, gives a cell up. When three equal segments share 2
    // cells, even a raised segment can fall back to 0.
    const std::vector<CellCase> cases = {
        {"no total", {{Category::apps, 10}}, 0, 100, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"no cells", {{Category::apps, 10}}, 100, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"one byte raised to 1", {{Category::apps, 1}}, 1000, 100, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"one byte raised to 2 from 120 cells",
         {{Category::apps, 1}},
         1000,
         150,
         {2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"overflow taken from the largest",
         {{Category::apps, 96},
          {Category::developer, 1},
          {Category::photos, 1},
          {Category::movies, 1},
          {Category::documents, 1}},
         100,
         10,
         {6, 1, 1, 1, 1, 0, 0, 0, 0}},
        {"tie gives up the earlier",
         {{Category::apps, 40}, {Category::developer, 40}, {Category::photos, 1}, {Category::movies, 1}},
         100,
         5,
         {1, 2, 1, 1, 0, 0, 0, 0, 0}},
        {"free cells left", {{Category::apps, 500}}, 1000, 100, {50, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"zero and negative bytes never raised",
         {{Category::apps, 0}, {Category::developer, -5}, {Category::trash, 1}},
         1000,
         100,
         {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"every segment falls to the same count",
         {{Category::apps, 1}, {Category::developer, 1}, {Category::photos, 1}},
         3,
         2,
         {0, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"more bytes than the total", {{Category::apps, 5000}}, 1000, 10, {10, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const CellCase& c : cases) {
        EXPECT_EQ(counts(c.categories, c.total, c.cells), c.expected) << c.name;
    }
}

TEST(WidthTransition, Values) {
    struct Case {
        WidthTransition transition;
        double at;
        double expected;
    };
    // Fields are from, to, start and duration. Growing, half-way: 1 - 0.5³ = 0.875, times 8 is 7.
    // Shrinking, at a quarter: 3 · 0.25² - 2 · 0.25³ = 0.15625, so 8 - 8 · 0.15625 = 6.75.
    const std::vector<Case> cases = {
        {{0, 8, 100, 0}, 50, 8},        // no duration: `to`, even before the start
        {{0, 8, 100, 1}, 99, 0},        // before the start: `from`
        {{0, 8, 100, 1}, 101, 8},       // at the end
        {{0, 8, 100, 1}, 250, 8},       // after the end
        {{0, 8, 100, 1}, 100.5, 7},     // growing: ease-out cubic, 0.875 half-way
        {{8, 0, 100, 1}, 100.5, 4},     // shrinking: smoothstep, 0.5 half-way
        {{8, 0, 100, 1}, 100.25, 6.75}, // smoothstep 0.15625 at a quarter
        {{3, 3, 100, 1}, 100.3, 3},     // equal ends
        {{0, 8, 100, -1}, 100, 8},      // negative duration counts as none
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.transition.value(c.at), c.expected, 1e-9)
            << c.transition.from << "→" << c.transition.to << " at " << c.at;
    }
    WidthTransition notANumber{2, 6, 0, 1};
    // Comparisons with NaN are false, so no range check catches such a time by itself; the result
    // must be `from`, not a NaN width.
    EXPECT_EQ(notANumber.value(std::nan("")), 2);
    EXPECT_EQ((WidthTransition{1, 2, 3, 4}), (WidthTransition{1, 2, 3, 4}));
    // A difference in the duration alone makes two transitions unequal.
    EXPECT_NE((WidthTransition{1, 2, 3, 4}), (WidthTransition{1, 2, 3, 5}));
}
