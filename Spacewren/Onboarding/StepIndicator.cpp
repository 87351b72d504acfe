/*
 * Draws the step dots and animates the change of the current one. dotRects() computes the geometry
 * from the counts and the transition's value, and paintEvent() fills those rectangles with
 * matching colours. animateFrom() starts the move, and while it runs both read the same
 * transition, so size and colour change together.
 */
#include "Spacewren/Onboarding/StepIndicator.h"

#include "Spacewren/Design/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include <algorithm>

namespace Spacewren {

namespace {

constexpr double dotHeight = 6;
constexpr double dotWidth = 6;
constexpr double currentWidth = 16;
constexpr double spacing = 5;

} // namespace

// A negative count becomes 0, while `current` is kept as given. It counts from 0, so the spoken
// name adds 1.
StepIndicator::StepIndicator(int count, int current, QWidget* parent)
    : QWidget(parent), count_(std::max(count, 0)), current_(current) {
    setAccessibleName(tr("Step %1 of %2").arg(current_ + 1).arg(count_));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::vector<QRectF> StepIndicator::dotRects() const {
    std::vector<QRectF> rects;
    const double top = (height() - dotHeight) / 2;
    double x = 0;
    // Read once, so both changing dots use the same value: at 0.5 each is 11 wide, together 22,
    // the same as 16 + 6 at rest.
    const double moved = move_.value();
    for (int index = 0; index < count_; ++index) {
        double width = index == current_ ? currentWidth : dotWidth;
        if (move_.isRunning()) {
            // The old long dot shrinks as the new one grows; the row keeps its length.
            if (index == current_) {
                width = dotWidth + (currentWidth - dotWidth) * moved;
            } else if (index == previous_) {
                width = currentWidth - (currentWidth - dotWidth) * moved;
            }
        }
        rects.emplace_back(x, top, width, dotHeight);
        x += width + spacing;
    }
    return rects;
}

void StepIndicator::animateFrom(int previous) {
    // Without a valid, different starting dot there is nothing to move, and the dots stay at rest.
    if (previous < 0 || previous >= count_ || previous == current_) {
        return;
    }
    previous_ = previous;
    move_.set(0);
    move_.animate(1, Timing::spring(0.3, 1, currentWidth - dotWidth));
}

QSize StepIndicator::sizeHint() const {
    // With no dots the formula below would count -1 gaps and give a negative width.
    if (count_ == 0) {
        return {0, static_cast<int>(dotHeight)};
    }
    const bool hasCurrent = current_ >= 0 && current_ < count_;
    // Four steps with a valid current one need 4 * 6 + 10 + 3 * 5 = 49.
    const double width =
        count_ * dotWidth + (hasCurrent ? currentWidth - dotWidth : 0) + (count_ - 1) * spacing;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(dotHeight)};
}

void StepIndicator::paintEvent(QPaintEvent*) {
    if (!isDrawn()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int index = 0;
    for (const QRectF& rect : dotRects()) {
        QPainterPath path;
        path.addRoundedRect(rect, 1.2, 1.2);
        QColor color = index == current_ ? hexColor(0x4F8FE8) : QColor(255, 255, 255, 36);
        if (move_.isRunning() && (index == current_ || index == previous_)) {
            // Blue passes from the old dot to the new one in the same move.
            const double blue = std::clamp(index == current_ ? move_.value() : 1 - move_.value(), 0.0, 1.0);
            const QColor on = hexColor(0x4F8FE8);
            const QColor off(255, 255, 255, 36);
            auto mix = [blue](float a, float b) { return static_cast<float>(b + (a - b) * blue); };
            color = QColor::fromRgbF(mix(on.redF(), off.redF()), mix(on.greenF(), off.greenF()),
                                     mix(on.blueF(), off.blueF()), mix(on.alphaF(), off.alphaF()));
        }
        painter.fillPath(path, color);
        ++index;
    }
}

} // namespace Spacewren
