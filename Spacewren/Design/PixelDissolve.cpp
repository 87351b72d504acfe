/*
 * Breaks a widget's snapshot into square cells and plays that as an overlay. Each cell has a fixed
 * threshold; a paint erases the cells whose threshold the progress has passed and tints those
 * passed last. The overlay holds the snapshot and the progress, and an animation it owns moves the
 * progress and requests repaints. Removal and insertion are one routine run in opposite
 * directions, with the real widget hidden meanwhile.
 */
#include "Spacewren/Design/PixelDissolve.h"

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelBarRendering.h"
#include "Spacewren/Design/Theme.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Spacewren {

namespace {

constexpr std::size_t cacheLimit = 32;

struct ThresholdCache {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const std::vector<double>>> tables;
};

ThresholdCache& cache() {
    static ThresholdCache* instance = new ThresholdCache; // lives until the process ends
    return *instance;
}

bool inactive(double progress, bool reduceMotion) {
    return progress <= 0.001 || reduceMotion;
}

} // namespace

// The lock is held for the lookup and for the store, not while the table is filled, so two threads
// may build the same size at once; either result serves and the later store wins. With no columns
// the inner loop never runs, so the division by `cols` is not reached.
std::shared_ptr<const std::vector<double>> dissolveThresholds(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    const std::string key = std::to_string(cols) + "x" + std::to_string(rows);
    ThresholdCache& shared = cache();
    {
        std::lock_guard guard(shared.lock);
        auto found = shared.tables.find(key);
        if (found != shared.tables.end()) {
            return found->second;
        }
    }
    auto table = std::make_shared<std::vector<double>>(static_cast<std::size_t>(cols) *
                                                       static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            // Only the position and a fixed offset go into the noise. With 10 columns, column 5
            // starts at 5 × 0.55 ÷ 10 = 0.275 and noise lifts it to at most 0.725.
            const std::uint64_t z = 40'213ULL + static_cast<std::uint64_t>(col) * 0x9E3779B97F4A7C15ULL +
                                    static_cast<std::uint64_t>(row) * 0xC2B2AE3D27D4EB4FULL;
            (*table)[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
                     static_cast<std::size_t>(col)] = col * 0.55 / cols + 0.45 * cellNoise(z);
        }
    }
    std::lock_guard guard(shared.lock);
    if (shared.tables.size() > cacheLimit) {
        // Callers hold their tables by shared pointer, so emptying the map cannot pull one from
        // under a paint in progress.
        shared.tables.clear();
    }
    shared.tables[key] = table;
    return table;
}

QSize dissolveGrid(QSizeF size, double cell) {
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(cell > 0)) {
        return {0, 0};
    }
    return {static_cast<int>(std::ceil(size.width() / cell)),
            static_cast<int>(std::ceil(size.height() / cell))};
}

std::size_t dissolveThresholdCacheSize() {
    ThresholdCache& shared = cache();
    std::lock_guard guard(shared.lock);
    return shared.tables.size();
}

void paintDissolved(QPainter& painter, const QPixmap& content, QSizeF size, double progress, double cell,
                    std::uint32_t hex, bool reduceMotion) {
    const QRectF bounds(QPointF(0, 0), size);
    if (inactive(progress, reduceMotion)) {
        painter.drawPixmap(bounds, content, QRectF(content.rect()));
        return;
    }
    const QSize grid = dissolveGrid(size, cell);
    const int cols = grid.width();
    const int rows = grid.height();
    if (cols == 0 || rows == 0) {
        return; // no cells: the mask hides everything
    }
    const auto table = dissolveThresholds(cols, rows);
    // The factor takes the cut past 1 at full progress, beyond the highest threshold, so no cell
    // is left over. At progress 0.5 the cut is 0.53: cells below it are gone, and those of them
    // above 0.46 glow.
    const double f = 1.06 * progress;
    // The vanished cells are cut out of a copy of the content, a run of neighbours at a time: far cheaper
    // than clipping to a path of every cell that stays.
    QImage masked = content.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double sx = size.width() > 0 ? masked.width() / size.width() : 1;
    const double sy = size.height() > 0 ? masked.height() / size.height() : 1;
    std::vector<QRectF> band;
    {
        QPainter cut(&masked);
        // Source mode overwrites the pixels with transparency; the default mode would blend a
        // transparent colour in and change nothing.
        cut.setCompositionMode(QPainter::CompositionMode_Source);
        for (int row = 0; row < rows; ++row) {
            const double* line =
                table->data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(cols);
            int runStart = -1;
            // One step past the last column closes a run that reaches the right edge, and the `col
            // < cols` test keeps that step from reading beyond the row. Cells 2, 3 and 4 gone
            // together make one rectangle three cells wide.
            for (int col = 0; col <= cols; ++col) {
                const bool gone = col < cols && line[col] < f;
                if (gone && runStart < 0) {
                    runStart = col;
                } else if (!gone && runStart >= 0) {
                    cut.fillRect(QRectF(runStart * cell * sx, row * cell * sy, (col - runStart) * cell * sx,
                                        cell * sy),
                                 Qt::transparent);
                    runStart = -1;
                }
                if (gone && f - 0.07 < line[col]) {
                    band.emplace_back(col * cell + 0.75, row * cell + 0.75, cell - 1.5, cell - 1.5);
                }
            }
        }
    }
    painter.drawImage(bounds, masked);
    if (!band.empty()) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(blendedColor(hex, 0.55), (1 - progress) * 0.85));
        painter.drawRects(band.data(), static_cast<int>(band.size()));
        painter.restore();
    }
}

PixelDissolve::PixelDissolve(const QPixmap& content, double cell, std::uint32_t hex, QWidget* parent)
    : QWidget(parent), content_(content), cell_(cell > 0 ? cell : 4), hex_(hex) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void PixelDissolve::setProgress(double progress) {
    progress_ = progress;
    update();
}

void PixelDissolve::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintDissolved(painter, content_, size(), progress_, cell_, hex_, Motion::reduceMotion(this));
}

void PixelDissolve::remove(QWidget* target, double cell, std::uint32_t hex, double seconds,
                           std::function<void()> done) {
    play(target, cell, hex, seconds, true, std::move(done));
}

void PixelDissolve::insert(QWidget* target, double cell, std::uint32_t hex, double seconds,
                           std::function<void()> done) {
    play(target, cell, hex, seconds, false, std::move(done));
}

// Without a parent, without a duration or with reduced motion, the target takes its final
// visibility and `done` runs before this returns. Otherwise `done` runs when the animation
// finishes; if the parent is destroyed first, overlay and animation go with it and `done` is not
// called.
void PixelDissolve::play(QWidget* target, double cell, std::uint32_t hex, double seconds, bool removing,
                         std::function<void()> done) {
    QWidget* parent = target->parentWidget();
    const int duration = Motion::duration(target, seconds);
    if (parent == nullptr || duration <= 0 || Motion::reduceMotion(target)) {
        target->setVisible(!removing);
        if (done) {
            done();
        }
        return;
    }
    auto* dissolve = new PixelDissolve(target->grab(), cell, hex, parent);
    dissolve->setGeometry(target->geometry());
    dissolve->setProgress(removing ? 0 : 1);
    dissolve->show();
    dissolve->raise();
    // Hidden in both directions, and only once the overlay stands in front, so that no gap shows.
    // An insertion shows it again at the end.
    target->setVisible(false);

    auto* animation = new QVariantAnimation(dissolve);
    animation->setStartValue(removing ? 0.0 : 1.0);
    animation->setEndValue(removing ? 1.0 : 0.0);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, dissolve,
                     [dissolve](const QVariant& value) { dissolve->setProgress(value.toDouble()); });
    // The target may be deleted during play; the guard then reads null and `done` still runs.
    QPointer<QWidget> guarded(target);
    QObject::connect(animation, &QVariantAnimation::finished, dissolve, [dissolve, guarded, removing, done] {
        if (guarded && !removing) {
            guarded->setVisible(true);
        }
        // Deferred, because this runs inside a signal of an animation the overlay owns, and
        // deleting the overlay here would destroy the sender in mid-call.
        dissolve->deleteLater();
        if (done) {
            done();
        }
    });
    animation->start();
}

} // namespace Spacewren
