/*
 * Fills and then outlines one rounded path, leaving antialiasing and the pen changed on the
 * painter.
 */
#include "Spacewren/Design/PanelPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace Spacewren {

void paintPanel(QPainter& painter, const QRect& rect, double radius, const QColor& fill,
                const QColor& stroke) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A 1-wide line straddles its path, so the half-unit inset keeps it wholly within `rect`.
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);
}

} // namespace Spacewren
