/*
 * Measures and paints a chip without owning a widget. Both steps use the same font, so a label
 * painted in a rectangle of the measured size fits.
 */
#include "Spacewren/Design/ChipStyle.h"

#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace Spacewren {

QFont ChipStyle::font() {
    return systemFont(12, QFont::Medium);
}

QSize ChipStyle::sizeFor(const QString& label) {
    const QFontMetricsF metrics(font());
    // Rounds up before padding so that no fraction of the text is lost: an advance of 31.2 gives
    // 32 + 20 = 52.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(label))) + 20,
            static_cast<int>(std::ceil(metrics.height())) + 8};
}

void ChipStyle::paint(QPainter& painter, const QRectF& rect, const QString& label, bool pressed) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(painter.opacity() * opacity(pressed));
    if (isOn) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::controlHover());
        // Half the height as radius makes the ends full semicircles.
        const double radius = rect.height() / 2;
        painter.drawRoundedRect(rect, radius, radius);
    }
    painter.setFont(font());
    painter.setPen(isOn ? Theme::text() : Theme::textTertiary());
    painter.drawText(rect, Qt::AlignCenter, label);
    painter.restore();
}

} // namespace Spacewren
