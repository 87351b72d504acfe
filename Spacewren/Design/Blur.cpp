#include "Spacewren/Design/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Spacewren {

namespace {

// Box widths whose three passes approximate a Gaussian of deviation `sigma`.
std::array<int, 3> boxSizes(double sigma) {
    double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    int upper = lower + 2;
    double m = (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    int smaller = static_cast<int>(std::lround(m));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i) {
        sizes[static_cast<std::size_t>(i)] = i < smaller ? lower : upper;
    }
    return sizes;
}

// The four channels of a pixel side by side, one running sum each: the compiler keeps them in one vector
// register. A window sum is at most 255 × width and the scale 2^24 / width, so sum × scale + 2^23 stays below
// 2^32 and every average is at most 255.
using Lanes = std::uint32_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(4)));

#if defined(__SSE2__)
Lanes widen(std::uint32_t px) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(px));
    return (Lanes)_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
}

std::uint32_t narrow(Lanes value) {
    const __m128i words = _mm_packs_epi32((__m128i)value, (__m128i)value);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
#else
Lanes widen(std::uint32_t px) {
    Bytes bytes;
    std::memcpy(&bytes, &px, sizeof px);
    return __builtin_convertvector(bytes, Lanes);
}

std::uint32_t narrow(Lanes value) {
    const Bytes bytes = __builtin_convertvector(value, Bytes);
    std::uint32_t px;
    std::memcpy(&px, &bytes, sizeof px);
    return px;
}
#endif

std::uint32_t average(Lanes sum, std::uint32_t scale) {
    return narrow((sum * scale + (1u << 23)) >> 24);
}

// The part of the image that may hold anything but transparent pixels, inclusive; empty when x1 < x0.
struct Extent {
    int x0 = 0;
    int y0 = 0;
    int x1 = -1;
    int y1 = -1;
};

Extent paintedExtent(const std::uint32_t* pixels, int w, int h, std::ptrdiff_t stride) {
    Extent extent{w, h, -1, -1};
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        int first = 0;
        while (first < w && row[first] == 0) {
            ++first;
        }
        if (first == w) {
            continue;
        }
        int last = w - 1;
        while (row[last] == 0) {
            --last;
        }
        extent.x0 = std::min(extent.x0, first);
        extent.x1 = std::max(extent.x1, last);
        extent.y0 = std::min(extent.y0, y);
        extent.y1 = y;
    }
    return extent;
}

// One running-sum box pass of half-width `r` along a row of `count` pixels, edges clamped, written for the
// positions `from` to `to` (inclusive) only: every other position averages transparent pixels alone.
void boxRow(const std::uint32_t* in, std::uint32_t* out, int count, int r, std::uint32_t scale, int from,
            int to) {
    Lanes sum{};
    for (int i = from - r; i <= from + r; ++i) {
        sum += widen(in[std::clamp(i, 0, count - 1)]);
    }
    for (int i = from; i <= to; ++i) {
        out[i] = average(sum, scale);
        sum += widen(in[std::min(i + r + 1, count - 1)]);
        sum -= widen(in[std::max(i - r, 0)]);
    }
}

// Scratch memory kept between calls: fresh pages cost a fault each, and a glyph in flight blurs a layer of
// the same size thirty times a second.
struct Scratch {
    std::vector<std::uint32_t> rows;
    std::vector<std::uint32_t> line;
    std::vector<std::uint32_t> zeros;
    std::vector<Lanes> sums;
};

} // namespace

void blurImage(QImage& image, double radius) {
    if (radius <= 0 || image.isNull()) {
        return;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const int w = image.width();
    const int h = image.height();
    const std::ptrdiff_t stride = image.bytesPerLine() / 4;
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
    // Transparent pixels average to transparent ones: each pass works only where the passes before it could
    // have spread colour, and leaves the rest as it is.
    Extent extent = paintedExtent(pixels, w, h, stride);
    if (extent.x1 < extent.x0) {
        return;
    }
    thread_local Scratch scratch;
    for (int box : boxSizes(radius)) {
        const int r = (box - 1) / 2;
        const std::uint32_t scale = (1u << 24) / static_cast<std::uint32_t>(2 * r + 1);

        // Along the rows.
        const int left = std::max(extent.x0 - r, 0);
        const int right = std::min(extent.x1 + r, w - 1);
        scratch.line.resize(static_cast<std::size_t>(w));
        for (int y = extent.y0; y <= extent.y1; ++y) {
            std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            if (std::all_of(row + extent.x0, row + extent.x1 + 1, [](std::uint32_t px) { return px == 0; })) {
                continue;
            }
            boxRow(row, scratch.line.data(), w, r, scale, left, right);
            std::copy(scratch.line.begin() + left, scratch.line.begin() + right + 1, row + left);
        }
        extent.x0 = left;
        extent.x1 = right;

        // Down the columns, a whole row at a time so that memory is read in order. The rows that may hold
        // colour are copied aside first; every other row is transparent.
        const int top = std::max(extent.y0 - r, 0);
        const int bottom = std::min(extent.y1 + r, h - 1);
        const int span = extent.x1 - extent.x0 + 1;
        scratch.rows.resize(static_cast<std::size_t>(span) * static_cast<std::size_t>(bottom - top + 1));
        scratch.zeros.assign(static_cast<std::size_t>(span), 0);
        for (int y = top; y <= bottom; ++y) {
            const std::uint32_t* source = pixels + static_cast<std::ptrdiff_t>(y) * stride + extent.x0;
            std::copy(source, source + span,
                      scratch.rows.begin() + static_cast<std::ptrdiff_t>(y - top) * span);
        }
        auto row = [&](int y) {
            y = std::clamp(y, 0, h - 1);
            return y < top || y > bottom ? scratch.zeros.data()
                                         : scratch.rows.data() + static_cast<std::ptrdiff_t>(y - top) * span;
        };
        scratch.sums.assign(static_cast<std::size_t>(span), Lanes{});
        Lanes* sums = scratch.sums.data();
        for (int i = top - r; i <= top + r; ++i) {
            const std::uint32_t* source = row(i);
            for (int x = 0; x < span; ++x) {
                sums[x] += widen(source[x]);
            }
        }
        for (int y = top; y <= bottom; ++y) {
            std::uint32_t* target = pixels + static_cast<std::ptrdiff_t>(y) * stride + extent.x0;
            const std::uint32_t* entering = row(y + r + 1);
            const std::uint32_t* leaving = row(y - r);
            for (int x = 0; x < span; ++x) {
                target[x] = average(sums[x], scale);
                sums[x] += widen(entering[x]) - widen(leaving[x]);
            }
        }
        extent.y0 = top;
        extent.y1 = bottom;
    }
}

} // namespace Spacewren
