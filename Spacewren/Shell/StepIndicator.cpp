/*
 * Draws a flow's progress as a row of rounded dots, the current step wider than the others. The
 * count and the zero-based current index come from the constructor, and dotRects() lays them out
 * from the left edge for paintEvent(). sizeHint() works out the same row's width by formula, so a
 * change to the layout has to be made in both.
 */
#include "Spacewren/Shell/StepIndicator.h"

#include "Spacewren/Design/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Spacewren {

namespace {

constexpr double dotHeight = 6;
constexpr double dotWidth = 6;
constexpr double currentWidth = 16;
constexpr double spacing = 5;

} // namespace

StepIndicator::StepIndicator(int count, int current, QWidget* parent)
    : QWidget(parent), count_(std::max(count, 0)), current_(current) {
    setAccessibleName(tr("Step %1 of %2").arg(current_ + 1).arg(count_));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::vector<QRectF> StepIndicator::dotRects() const {
    std::vector<QRectF> rects;
    const double top = (height() - dotHeight) / 2;
    double x = 0;
    for (int index = 0; index < count_; ++index) {
        const double width = index == current_ ? currentWidth : dotWidth;
        rects.emplace_back(x, top, width, dotHeight);
        x += width + spacing;
    }
    return rects;
}

QSize StepIndicator::sizeHint() const {
    // With no dots the formula below would count -1 gaps and give a width of -5.
    if (count_ == 0) {
        return {0, static_cast<int>(dotHeight)};
    }
    // With 4 steps and current 1 the width is 24 + 10 + 15 = 49, where the last of the dots at 0,
    // 11, 32 and 43 ends. A current index out of range widens no dot.
    const bool hasCurrent = current_ >= 0 && current_ < count_;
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
        painter.fillPath(path, index == current_ ? hexColor(0x4F8FE8) : QColor(255, 255, 255, 36));
        ++index;
    }
}

} // namespace Spacewren
