/*
 * Draws a capsule button in one accent colour, either solid with a glow or as a faint tint. The
 * colours are worked out from enabled state, fill and hover each time they are needed, so only the
 * glow's effect has to be updated in stateChanged().
 */
#include "Spacewren/Shell/MiniAccent.h"

#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace Spacewren {

MiniAccent::MiniAccent(const QString& text, std::uint32_t hex, bool filled, QWidget* parent)
    : ThemedButton(text, parent), hex_(hex & 0xFFFFFF), filled_(filled) {
    // Must precede the stateChanged() call below, which colours the effect. The button owns it.
    if (filled_) {
        auto* glow = new QGraphicsDropShadowEffect(this);
        glow->setOffset(0, 0);
        setGraphicsEffect(glow);
    }
    stateChanged();
}

QFont MiniAccent::labelFont() const {
    return systemFont(12, QFont::DemiBold);
}

QColor MiniAccent::labelColor() const {
    if (!isEnabled()) {
        return withOpacity(Theme::textTertiary(), 0.6);
    }
    return filled_ ? hexColor(0x0B0C0D) : hexColor(hex_);
}

QColor MiniAccent::capsuleColor() const {
    if (!isEnabled()) {
        return QColor::fromRgbF(1, 1, 1, 0.04f);
    }
    if (filled_) {
        return hexColor(hex_);
    }
    // The tint's opacity runs from 0.14 at rest to 0.24 at full hover.
    return withOpacity(hexColor(hex_), 0.14 + 0.10 * hoverProgress());
}

QColor MiniAccent::glowColor() const {
    return filled_ && isEnabled() ? withOpacity(hexColor(hex_), 0.5) : QColor(Qt::transparent);
}

void MiniAccent::stateChanged() {
    // An unfilled button has no effect, so the cast gives null and nothing happens.
    if (auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect())) {
        glow->setColor(glowColor());
        // Qt's blur radius spans about twice the deviation a shadow radius names.
        glow->setBlurRadius(16);
    }
}

void MiniAccent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre makes the button scale about its middle, not its top-left
    // corner.
    painter.translate(centre);
    painter.scale(scale(), scale());
    painter.translate(-centre);
    const QRectF bounds(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(capsuleColor());
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    paintLabel(painter, bounds, labelColor());
}

} // namespace Spacewren
