/*
 * Makes a label of fixed size showing one registry symbol; a name without an image leaves it blank
 * but still takes its space.
 */
#include "Spacewren/Design/SymbolLabel.h"

#include "Spacewren/Design/AccessibleRows.h"

#include "Spacewren/Design/SymbolRegistry.h"

#include <QPixmap>

#include <cmath>

namespace Spacewren {

QLabel* symbolLabel(std::string_view name, double size, const QColor& color, double frameWidth) {
    auto* label = new QLabel;
    // Symbols stand beside the texts that say what they show.
    hideFromAccessibility(label);
    const int side = static_cast<int>(std::lround(size));
    QPixmap pixmap = QPixmap::fromImage(SymbolRegistry::image(name, QSize(side, side), color, 2));
    // The image has 2 × side pixels per edge, so a 16-point symbol is 32 pixels shown over 16
    // points.
    pixmap.setDevicePixelRatio(2);
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignCenter);
    const int width = frameWidth > 0 ? static_cast<int>(std::lround(frameWidth)) : side;
    label->setFixedSize(width, side);
    return label;
}

} // namespace Spacewren
