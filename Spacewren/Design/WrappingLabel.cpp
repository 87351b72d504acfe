/*
 * Ties a label's minimum height to its wrapped text, refitting whenever the width changes.
 */
#include "Spacewren/Design/WrappingLabel.h"

#include <QResizeEvent>

namespace Spacewren {

WrappingLabel::WrappingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QLabel(text, parent) {
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
    setWordWrap(true);
}

void WrappingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Fitting changes the height and can cause another resize; reacting to width alone stops that
    // from repeating.
    if (event->size().width() != event->oldSize().width()) {
        fitHeight();
    }
}

void WrappingLabel::fitHeight() {
    setMinimumHeight(text().isEmpty() ? 0 : heightForWidth(width()));
}

} // namespace Spacewren
