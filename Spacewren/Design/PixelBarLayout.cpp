/*
 * Divides a row of cells among the categories in proportion to their bytes, and evaluates the
 * eased number by which the bar's widths, emphasis and label opacity change over time.
 */
#include "Spacewren/Design/PixelBarLayout.h"

#include <algorithm>
#include <cmath>

namespace Spacewren {

using Wrenbase::Category;

std::vector<std::pair<Category, int>> pixelBarCells(const std::map<Category, std::int64_t>& categories,
                                                    std::int64_t total, int cells) {
    std::vector<std::pair<Category, int>> counts;
    counts.reserve(Wrenbase::allCategories.size());
    if (total < 1 || cells < 1) {
        for (Category category : Wrenbase::allCategories) {
            counts.emplace_back(category, 0);
        }
        return counts;
    }
    const int minimum = cells < 120 ? 1 : 2;
    long long sum = 0;
    for (Category category : Wrenbase::allCategories) {
        int count = 0;
        auto found = categories.find(category);
        if (found != categories.end() && found->second >= 1) {
            double share = static_cast<double>(found->second) / static_cast<double>(total) * cells;
            // Clamped before converting: a category larger than the total still fits an int.
            count = static_cast<int>(std::floor(std::min(share, static_cast<double>(cells) * 16.0)));
            count = std::max(count, minimum);
        }
        sum += count;
        counts.emplace_back(category, count);
    }
    // Raising small categories to the minimum can overfill the row. With 10 cells, a total of 100
    // and bytes of 98, 1 and 1, the counts start as 9, 1 and 1, so one pass lowers the largest to
    // 8. A tie takes from the earlier category.
    for (long long overflow = sum - cells; overflow > 0; --overflow) {
        auto largest = counts.begin();
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            if (it->second > largest->second) {
                largest = it;
            }
        }
        if (largest->second < 1) {
            break;
        }
        --largest->second;
    }
    return counts;
}

double WidthTransition::value(double at) const {
    // Without a positive duration the value is `to` at any time, even before `start`; this also
    // avoids dividing by zero.
    if (!(duration > 0)) {
        return to;
    }
    double p = (at - start) / duration;
    if (!(p > 0)) {
        p = 0;
    }
    p = std::min(p, 1.0);
    // Halfway through, growing from 0 to 8 gives 7, while shrinking from 8 to 0 gives 4.
    double eased = to >= from ? 1 - (1 - p) * (1 - p) * (1 - p) : p * p * (3 - 2 * p);
    return from + (to - from) * eased;
}

} // namespace Spacewren
