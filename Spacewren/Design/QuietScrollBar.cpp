/*
 * Gives a vertical scroll bar a narrow, translucent handle through a single style sheet.
 */
#include "Spacewren/Design/QuietScrollBar.h"

#include <QScrollBar>

namespace Spacewren {

void makeQuiet(QScrollBar* bar) {
    // The selectors cover vertical bars only; the zero-height line controls take the arrow buttons
    // away.
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 1px 4px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 60); border-radius: 3px; "
        "min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

} // namespace Spacewren
