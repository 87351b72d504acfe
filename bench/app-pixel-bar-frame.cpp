// One frame of the usage bar: a 1,000-point bar of 18 rows with every segment mid-glide, the scanned
// segment shimmering, a focus, and a burst of 400 particles in flight; drawn into an image as the canvas is.
// Also the making of a 400-particle burst. Run on one core: taskset -c 0 app-pixel-bar-frame
#include "Spacewren/Design/PixelBarRendering.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

using namespace Spacewren;
using Wrenbase::Category;

namespace {

constexpr double t0 = 700'000'000;
constexpr int width = 1000;
constexpr int rows = 18;

PixelBarFrame busyFrame() {
    PixelBarFrame frame;
    frame.rows = rows;
    frame.seed = 7;
    frame.leadingEdge = Category::caches;
    const double widths[] = {14, 10, 22, 16, 9, 3, 11, 14, 2};
    for (std::size_t i = 0; i < Wrenbase::allCategories.size(); ++i) {
        const Category category = Wrenbase::allCategories[i];
        frame.transitions[category] = WidthTransition{widths[i], widths[i] * 0.8, t0, 0.9};
        frame.emphasis[category] = WidthTransition{1, i == 2 ? 1 : 0.28, t0, 0.2};
    }
    frame.freeEmphasis = WidthTransition{1, 0.5, t0, 0.2};
    frame.focus = PixelBarFocus::of(Category::photos);
    frame.bursts.push_back(spawnBurst(Category::photos, 2, 7, rows, 150, 0, 99, t0));
    return frame;
}

void BM_PixelBarFrame(benchmark::State& state) {
    const PixelBarFrame frame = busyFrame();
    if (frame.bursts.front().particles.size() != 400) {
        state.SkipWithError("the burst should hold 400 particles");
        return;
    }
    QImage canvas(width, 44 + rows * 6 + 2, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        drawBar(painter, width, t0 + 0.3, frame); // mid-glide, every particle alive
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_PixelBarFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same frame drawn from a pool thread, where Qt's raster engine fills every span itself instead of
// handing parts to other threads: the drawing's own cost on one thread.
void BM_PixelBarFrameOneThread(benchmark::State& state) {
    const PixelBarFrame frame = busyFrame();
    QImage canvas(width, 44 + rows * 6 + 2, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QFuture<void> done = QtConcurrent::run([&] {
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            drawBar(painter, width, t0 + 0.3, frame);
        });
        done.waitForFinished();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_PixelBarFrameOneThread)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The glow alone: outlines of the nine segments stroked into a layer, blurred and laid over the canvas.
void BM_Glow(benchmark::State& state) {
    std::vector<PixelBarOutline> outlines;
    double x = 1;
    for (std::size_t i = 0; i < Wrenbase::allCategories.size(); ++i) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(x - 1, 44, 60, rows * 6), 3.5, 3.5);
        outlines.push_back({shape, QColor(0x4F, 0x8F, 0xE8), i == 2 ? 1.0 : 0.28});
        x += 66;
    }
    QImage canvas(width, 44 + rows * 6 + 2, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&canvas);
        drawGlow(painter, outlines);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_Glow)->Unit(benchmark::kMillisecond);

void BM_SpawnBurst(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(spawnBurst(Category::photos, 2, 7, rows, 150, 0, 99, t0));
    }
}
BENCHMARK(BM_SpawnBurst)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
