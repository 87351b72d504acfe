/*
 * Turns the pointer being inside into a progress value between 0 and 1, which scales the opacity
 * of the painted highlight. Enter and leave events both go through setHovering, which animates the
 * progress or jumps to its end and then tells subclasses through hoverChanged.
 */
#include "Spacewren/Design/RowBackground.h"

#include "Spacewren/Design/MotionPreference.h"

#include <QPainter>

namespace Spacewren {

RowBackground::RowBackground(double radius, double opacity, std::optional<double> animationSeconds,
                             QWidget* parent)
    : QWidget(parent), radius_(radius), opacity_(opacity), animationSeconds_(animationSeconds) {
    setAttribute(Qt::WA_Hover, true);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
}

void RowBackground::setHovering(bool hovering) {
    // Repeated calls with the same state neither restart the animation nor call hoverChanged.
    if (hovering == hovering_) {
        return;
    }
    hovering_ = hovering;
    const double target = hovering ? 1 : 0;
    animation_.stop();
    const int duration = animationSeconds_ ? Motion::duration(this, *animationSeconds_) : 0;
    if (duration > 0 && isVisible()) {
        // Starting from the current progress lets a reversal at 0.4 fade back from 0.4 without a
        // jump.
        animation_.setStartValue(progress_);
        animation_.setEndValue(target);
        animation_.setDuration(duration);
        animation_.start();
    } else {
        // A hidden widget takes this branch too, whatever its animation length.
        progress_ = target;
    }
    update();
    hoverChanged(hovering);
}

void RowBackground::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QWidget::enterEvent(event);
}

void RowBackground::leaveEvent(QEvent* event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void RowBackground::paintEvent(QPaintEvent*) {
    if (highlightOpacity() <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, static_cast<float>(highlightOpacity())));
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

} // namespace Spacewren
