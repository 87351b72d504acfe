#include "Spacewren/Design/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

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

// One running-sum box pass of half-width `r` over `count` pixels spaced `stride` apart, edges clamped; the
// result goes to `out` contiguously.
void boxLine(const std::uint32_t* in, std::uint32_t* out, int count, int stride, int r) {
    if (r <= 0) {
        for (int i = 0; i < count; ++i) {
            out[i] = in[i * stride];
        }
        return;
    }
    const int width = 2 * r + 1;
    auto channel = [](std::uint32_t px, int shift) { return static_cast<int>((px >> shift) & 0xFF); };
    std::array<int, 4> sum{};
    auto at = [&](int i) { return in[std::clamp(i, 0, count - 1) * stride]; };
    for (int i = -r; i <= r; ++i) {
        std::uint32_t px = at(i);
        for (int c = 0; c < 4; ++c) {
            sum[static_cast<std::size_t>(c)] += channel(px, c * 8);
        }
    }
    for (int i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        for (int c = 0; c < 4; ++c) {
            std::uint32_t avg =
                static_cast<std::uint32_t>((sum[static_cast<std::size_t>(c)] + width / 2) / width);
            value |= std::min<std::uint32_t>(avg, 255) << (c * 8);
        }
        out[i] = value;
        std::uint32_t leaving = at(i - r);
        std::uint32_t entering = at(i + r + 1);
        for (int c = 0; c < 4; ++c) {
            sum[static_cast<std::size_t>(c)] += channel(entering, c * 8) - channel(leaving, c * 8);
        }
    }
}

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
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
    std::vector<std::uint32_t> scratch(static_cast<std::size_t>(std::max(w, h)));
    for (int box : boxSizes(radius)) {
        int r = (box - 1) / 2;
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            boxLine(row, scratch.data(), w, 1, r);
            std::copy(scratch.begin(), scratch.begin() + w, row);
        }
        for (int x = 0; x < w; ++x) {
            boxLine(pixels + x, scratch.data(), h, stride, r);
            for (int y = 0; y < h; ++y) {
                pixels[static_cast<std::ptrdiff_t>(y) * stride + x] = scratch[static_cast<std::size_t>(y)];
            }
        }
    }
}

} // namespace Spacewren
