/*
 * Makes a label without a parent and recolours only its text, through the palette, in the theme's
 * tertiary colour.
 */
#include "Spacewren/Gallery/Caption.h"

#include "Spacewren/Design/Theme.h"

#include <QLabel>

namespace Spacewren::Gallery {

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textTertiary());
    label->setPalette(palette);
    return label;
}

} // namespace Spacewren::Gallery
