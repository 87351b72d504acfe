#pragma once

#include <cstdint>
#include <limits>

namespace Wrenbase {

// a + b, held at the ends of the 64-bit range instead of wrapping: byte counts from files, tools and settings
// can be anything, and a total that wrapped would turn a huge figure into a negative one.
inline std::int64_t addSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

} // namespace Wrenbase
