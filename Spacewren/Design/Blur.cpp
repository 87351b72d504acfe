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

struct Sum {
    std::array<std::uint32_t, 4> channels{};

    void add(std::uint32_t px) {
        for (std::size_t c = 0; c < 4; ++c) {
            channels[c] += (px >> (8 * c)) & 0xFF;
        }
    }
    void remove(std::uint32_t px) {
        for (std::size_t c = 0; c < 4; ++c) {
            channels[c] -= (px >> (8 * c)) & 0xFF;
        }
    }
    // The average over `width` pixels, with `scale` = 2^24 / width.
    std::uint32_t average(std::uint32_t scale) const {
        std::uint32_t px = 0;
        for (std::size_t c = 0; c < 4; ++c) {
            const std::uint64_t value = (static_cast<std::uint64_t>(channels[c]) * scale + (1u << 23)) >> 24;
            px |= static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 255)) << (8 * c);
        }
        return px;
    }
};

// One running-sum box pass of half-width `r` along a row of `count` pixels, edges clamped.
void boxRow(const std::uint32_t* in, std::uint32_t* out, int count, int r, std::uint32_t scale) {
    Sum sum;
    for (int i = -r; i <= r; ++i) {
        sum.add(in[std::clamp(i, 0, count - 1)]);
    }
    for (int i = 0; i < count; ++i) {
        out[i] = sum.average(scale);
        sum.add(in[std::min(i + r + 1, count - 1)]);
        sum.remove(in[std::max(i - r, 0)]);
    }
}

// The same down the columns, a whole row at a time so that memory is read in order.
void boxColumns(const std::uint32_t* in, std::uint32_t* out, int w, int h, std::ptrdiff_t stride, int r,
                std::uint32_t scale) {
    std::vector<Sum> sums(static_cast<std::size_t>(w));
    auto row = [&](int y) { return in + static_cast<std::ptrdiff_t>(std::clamp(y, 0, h - 1)) * stride; };
    for (int i = -r; i <= r; ++i) {
        const std::uint32_t* source = row(i);
        for (int x = 0; x < w; ++x) {
            sums[static_cast<std::size_t>(x)].add(source[x]);
        }
    }
    for (int y = 0; y < h; ++y) {
        std::uint32_t* target = out + static_cast<std::ptrdiff_t>(y) * stride;
        const std::uint32_t* entering = row(y + r + 1);
        const std::uint32_t* leaving = row(y - r);
        for (int x = 0; x < w; ++x) {
            Sum& sum = sums[static_cast<std::size_t>(x)];
            target[x] = sum.average(scale);
            sum.add(entering[x]);
            sum.remove(leaving[x]);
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
    const std::ptrdiff_t stride = image.bytesPerLine() / 4;
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
    std::vector<std::uint32_t> copy(static_cast<std::size_t>(stride * h));
    std::vector<std::uint32_t> line(static_cast<std::size_t>(w));
    for (int box : boxSizes(radius)) {
        const int r = (box - 1) / 2;
        const std::uint32_t scale = (1u << 24) / static_cast<std::uint32_t>(2 * r + 1);
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            boxRow(row, line.data(), w, r, scale);
            std::copy(line.begin(), line.end(), row);
        }
        std::copy(pixels, pixels + stride * h, copy.begin());
        boxColumns(copy.data(), pixels, w, h, stride, r, scale);
    }
}

} // namespace Spacewren
