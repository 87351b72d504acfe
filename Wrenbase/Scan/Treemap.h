#pragma once

#include <vector>

namespace Wrenbase {

// Squarified treemap layout: one tile per value, areas proportional to the values, rows filled in the
// given order (nothing is sorted). Pure; callable from any thread.
namespace Treemap {

// A rectangle with its origin at the minimum corner; y grows downwards, so the minimum-y edge is the top.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;
};

// One rectangle per value, in input order. Values that take no part (zero, negative, not a number,
// infinite) get the zero rectangle, as do all values when nothing is positive or `rect` has no area.
std::vector<Rect> layout(const std::vector<double>& values, const Rect& rect);

} // namespace Treemap

} // namespace Wrenbase
