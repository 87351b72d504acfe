/*
 * Turns an arc over a faint ring by advancing a step counter on a timer. The timer runs from show
 * to hide, so a hidden spinner asks for no repaints, and with reduced motion it is not started.
 */
#include "Spacewren/Design/Spinner.h"

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Theme.h"

#include <QPainter>

#include <cmath>

namespace Spacewren {

Spinner::Spinner(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(sizeHint());
    timer_.setInterval(1000 / 30);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 30;
        update();
    });
}

QSize Spinner::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void Spinner::showEvent(QShowEvent* event) {
    if (!Motion::reduceMotion(this)) {
        timer_.start();
    }
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const double pen = std::max(1.5, size_ / 7);
    const QRectF ring = QRectF(0, 0, size_, size_).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(withOpacity(Theme::textTertiary(), 0.35), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Theme::textSecondary(), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign turns
    // the arc clockwise. Thirty steps of 12 degrees make a full 360, which lets the counter wrap
    // to 0 without a jump.
    painter.drawArc(ring, -step_ * 12 * 16, 100 * 16);
}

} // namespace Spacewren
