#pragma once

#include "Wrenbase/Scan/Category.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Spacewren {

// Whole cell counts for a row of `cells` cells standing for `total` bytes: one pair per category, in category
// order. A category that holds anything gets at least 1 cell (2 from 120 cells); an overflow is taken from
// the largest segment one cell at a time. The cells left over are free space.
std::vector<std::pair<Wrenbase::Category, int>>
pixelBarCells(const std::map<Wrenbase::Category, std::int64_t>& categories, std::int64_t total, int cells);

// A number moving from `from` to `to` over `duration` seconds from `start` (seconds since 2001-01-01 UTC):
// ease-out cubic while it grows, smoothstep while it shrinks.
struct WidthTransition {
    double from = 0;
    double to = 0;
    double start = 0;
    double duration = 0;

    double value(double at) const;

    bool operator==(const WidthTransition&) const = default;
};

} // namespace Spacewren
