/*
 * Draws three small squares whose opacities follow one sine wave, each a step behind the one
 * before. The opacity depends on the time alone, so the widget's timer only requests repaints; it
 * runs from show to hide, and not at all under reduced motion.
 */
#include "Spacewren/Design/PixelDots.h"

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelBarView.h"
#include "Spacewren/Design/Theme.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace Spacewren {

double dotOpacity(int index, bool reduceMotion, double t) {
    if (reduceMotion) {
        return 0.6;
    }
    // The negative half of the wave is cut off, so a dot rests at 0.25 for half of each
    // 1.26-second cycle and peaks at 1. Each dot trails its neighbour by 0.9 ÷ 5 = 0.18 seconds.
    return std::max(0.0, std::sin(5 * t - 0.9 * index)) * 0.75 + 0.25;
}

void drawDots(QPainter& painter, const QColor& color, bool reduceMotion, double t) {
    constexpr std::array<double, 3> xs = {0, 6.5, 13};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(withOpacity(color, dotOpacity(i, reduceMotion, t)));
        painter.drawRoundedRect(QRectF(xs[static_cast<std::size_t>(i)], 0, 4, 4), 0.8, 0.8);
    }
    painter.restore();
}

PixelDots::PixelDots(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Measuring"));
    timer_.setInterval(1000 / 12);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Reduced motion may be switched on while the dots are showing: the timer stops, and the
        // update below paints the still state once.
        if (Motion::reduceMotion(this)) {
            timer_.stop();
        }
        update();
    });
}

double PixelDots::now() const {
    return clock_ ? clock_() : PixelBarView::referenceNow();
}

void PixelDots::setColor(const QColor& color) {
    color_ = color;
    update();
}

void PixelDots::setClock(Clock clock) {
    clock_ = std::move(clock);
    update();
}

void PixelDots::showEvent(QShowEvent* event) {
    if (!Motion::reduceMotion(this)) {
        timer_.start();
    }
    QWidget::showEvent(event);
}

void PixelDots::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

void PixelDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.translate((width() - 17) / 2.0, (height() - 4) / 2.0);
    drawDots(painter, color_, Motion::reduceMotion(this), now());
}

} // namespace Spacewren
