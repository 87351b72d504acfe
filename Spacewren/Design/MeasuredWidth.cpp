/*
 * Keeps the last text, font and width; the starting width of -1 forces the first measure.
 */
#include "Spacewren/Design/MeasuredWidth.h"

#include <QFontMetricsF>

namespace Spacewren {

double MeasuredWidth::of(const QString& text, const QFont& font) const {
    if (width_ < 0 || text != text_ || font != font_) {
        width_ = QFontMetricsF(font).horizontalAdvance(text);
        text_ = text;
        font_ = font;
    }
    return width_;
}

} // namespace Spacewren
