#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace Spacewren {

// Fills `rect` as a rounded panel of `radius` in `fill` and outlines it 1 point inside its edge in `stroke`.
void paintPanel(QPainter& painter, const QRect& rect, double radius, const QColor& fill,
                const QColor& stroke);

} // namespace Spacewren
