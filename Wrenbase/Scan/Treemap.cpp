/*
 * Fills a rectangle with tiles, one row after another. layout scales the values until their areas
 * add up to the rectangle's, grows a row along the shorter side of the free space while its worst
 * aspect ratio does not increase, then cuts that row off and continues in the rest. Tiles are
 * written back through the original indices, so skipped values keep their zero rectangle.
 */
#include "Wrenbase/Scan/Treemap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Wrenbase::Treemap {

namespace {

bool isFinite(const Rect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
           std::isfinite(rect.height);
}

// Only finite positive values get a tile; NaN and infinities weigh nothing, like negative values.
bool takesPart(double value) {
    return std::isfinite(value) && value > 0;
}

} // namespace

std::vector<Rect> layout(const std::vector<double>& values, const Rect& rect) {
    if (values.empty()) {
        return {};
    }
    std::vector<Rect> result(values.size());

    double sum = 0;
    double largestValue = 0;
    for (double value : values) {
        if (std::isfinite(value) && value >= 0) {
            sum += value;
            largestValue = std::max(largestValue, value);
        }
    }
    // The negated comparisons also reject NaN. The product is tested on its own because two finite
    // sides can multiply to infinity.
    if (!(sum > 0) || !(rect.width > 0) || !(rect.height > 0) || !isFinite(rect) ||
        !std::isfinite(rect.width * rect.height)) {
        return result;
    }
    // Finite values can still add up past the double range; weigh them relative to the largest instead.
    double divisor = 1;
    if (!std::isfinite(sum)) {
        // Two values of 1e308 add up to infinity; divided by the largest they become 1 and 1, with
        // a sum of 2.
        divisor = largestValue;
        sum = 0;
        for (double value : values) {
            if (takesPart(value)) {
                sum += value / divisor;
            }
        }
    }

    std::vector<std::size_t> indices;
    std::vector<double> scaled;
    const double factor = rect.width * rect.height / sum;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (takesPart(values[i])) {
            indices.push_back(i);
            scaled.push_back(values[i] / divisor * factor);
        }
    }

    const double infinity = std::numeric_limits<double>::infinity();
    const std::size_t count = scaled.size();
    Rect free = rect;
    std::size_t start = 0;
    // Values 2, 1, 1 in a 4 by 2 rectangle scale to areas 4, 2, 2. The first fills a 2 by 2 tile
    // alone, since adding the second would raise the worst ratio from 1 to 4.5. In the remaining 2
    // by 2 square the other two tie at ratio 2 and share a row as tiles of 2 by 1.
    while (start < count) {
        const double side = std::min(free.width, free.height);
        std::size_t end = start + 1;
        if (end < count) {
            const double first = scaled[start];
            double worst = first > 0 && side > 0 ? std::max(first * first / (side * side * first),
                                                            side * side * first / (first * first))
                                                 : infinity;
            double total = first;
            double largest = first;
            double smallest = first;
            while (end < count) {
                const double next = scaled[end];
                const double extendedTotal = total + next;
                const double extendedLargest = std::max(largest, next);
                const double extendedSmallest = std::min(smallest, next);
                // When no ratio can be computed, a row with a finite worst ratio ends, while one
                // still at infinity takes the value in, so areas rounded to zero do not stop the
                // loop.
                if (extendedTotal > 0 && side > 0 && extendedSmallest > 0) {
                    // A row of area T along side s is T / s thick, and a tile of area a in it is a
                    // * s / T long. The smallest tile is therefore the worst in one direction and
                    // the largest in the other, so these two decide for the whole row.
                    const double candidate =
                        std::max(extendedTotal * extendedTotal / (side * side * extendedSmallest),
                                 extendedLargest * (side * side) / (extendedTotal * extendedTotal));
                    if (candidate > worst) {
                        break;
                    }
                    worst = candidate; // ties extend the row
                } else if (std::isfinite(worst)) {
                    break;
                }
                total = extendedTotal;
                largest = extendedLargest;
                smallest = extendedSmallest;
                ++end;
            }
        }

        double total = 0;
        for (std::size_t i = start; i < end; ++i) {
            total += scaled[i];
        }
        const bool column = free.width >= free.height;
        // Dividing by the shorter side makes the tile lengths add up to exactly that side, apart
        // from rounding.
        const double thickness = total / (column ? free.height : free.width);
        // A row without area (values too small for doubles, or a free rectangle used up by rounding) gets
        // no tiles rather than infinite or NaN ones.
        if (thickness > 0 && std::isfinite(thickness)) {
            double position = column ? free.y : free.x;
            for (std::size_t i = start; i < end; ++i) {
                const double length = scaled[i] / thickness;
                result[indices[i]] = column ? Rect{free.x, position, thickness, length}
                                            : Rect{position, free.y, length, thickness};
                position += length;
            }
            if (column) {
                // Rounding can make the last row slightly thicker than the space left; the limit
                // keeps the rest from turning negative.
                free = Rect{free.x + thickness, free.y, std::max(free.width - thickness, 0.0), free.height};
            } else {
                free = Rect{free.x, free.y + thickness, free.width, std::max(free.height - thickness, 0.0)};
            }
        }
        start = end;
    }
    return result;
}

} // namespace Wrenbase::Treemap
