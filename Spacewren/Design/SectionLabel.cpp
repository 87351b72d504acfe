/*
 * Builds a small heading entirely in its constructor: the title is stored already upper-cased, so
 * text() returns capitals, and the palette is changed only when tinted.
 */
#include "Spacewren/Design/SectionLabel.h"

#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

namespace Spacewren {

SectionLabel::SectionLabel(const QString& title, bool tinted, QWidget* parent)
    : QLabel(title.toUpper(), parent) {
    QFont font = systemFont(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    setFont(font);
    if (tinted) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Theme::textTertiary());
        setPalette(palette);
    }
}

} // namespace Spacewren
