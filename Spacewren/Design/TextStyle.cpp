/*
 * Builds fonts sized in whole pixels and labels coloured through their palette.
 */
#include "Spacewren/Design/TextStyle.h"

#include <QFontDatabase>
#include <QLabel>

#include <cmath>

namespace Spacewren {

QFont systemFont(double size, QFont::Weight weight) {
    QFont font;
    // setPixelSize takes an integer, so 12.5 becomes 13; a size that rounds to 0 is not a valid
    // pixel size.
    font.setPixelSize(static_cast<int>(std::lround(size)));
    font.setWeight(weight);
    return font;
}

QFont monospacedSystemFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(static_cast<int>(std::lround(size)));
    font.setWeight(weight);
    return font;
}

QLabel* styledLabel(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(text);
    label->setFont(font);
    QPalette palette = label->palette();
    // WindowText is the palette role QLabel draws plain text with.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace Spacewren
