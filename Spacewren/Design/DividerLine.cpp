/*
 * Makes a plain widget, filled through its palette, that serves as a separating line.
 */
#include "Spacewren/Design/DividerLine.h"

#include "Spacewren/Design/Theme.h"

#include <QPalette>
#include <QWidget>

namespace Spacewren {

QWidget* dividerLine(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QWidget(parent);
    // Only the thickness is fixed; the length is left to the layout or the caller.
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
    } else {
        line->setFixedWidth(1);
    }
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::divider());
    line->setPalette(palette);
    return line;
}

} // namespace Spacewren
