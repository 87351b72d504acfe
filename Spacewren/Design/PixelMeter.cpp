#include "Spacewren/Design/PixelMeter.h"

#include "Spacewren/Design/AccessibleRows.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Spacewren {

PixelMeter::PixelMeter(double fraction, const QColor& color, QWidget* parent)
    : QWidget(parent), fraction_(fraction), color_(color) {
    setFixedSize(sizeHint());
    hideFromAccessibility(this);
    setFocusPolicy(Qt::NoFocus);
}

int PixelMeter::litCells(double fraction) {
    if (!(fraction > 0)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::ceil(cells * std::min(fraction, 1.0)), 1.0, double(cells)));
}

void PixelMeter::setFraction(double fraction) {
    fraction_ = fraction;
    update();
}

void PixelMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QPointF(0, (height() - 9) / 2.0), fraction_, color_);
}

void PixelMeter::paint(QPainter& painter, QPointF origin, double fraction, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const int lit = litCells(fraction);
    for (int i = 0; i < cells; ++i) {
        painter.setBrush(i < lit ? color : QColor::fromRgbF(1, 1, 1, 0.07f));
        painter.drawRoundedRect(QRectF(origin.x() + i * 4.5, origin.y(), 3, 9), 0.75, 0.75);
    }
    painter.restore();
}

} // namespace Spacewren
