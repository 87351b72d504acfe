/*
 * Wraps the chip look in a clickable widget that takes both its size and its painting from the
 * shared style. A click leaves the on state alone; it changes through setOn.
 */
#include "Spacewren/Design/ChipButton.h"

#include "Spacewren/Design/AccessibleRows.h"

#include <QPainter>

namespace Spacewren {

ChipButton::ChipButton(const QString& label, bool isOn, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    style_.isOn = isOn;
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A chip is one choice of its row: checked while on.
    makeChoiceAccessible(this, [this] { return style_.isOn; });
}

void ChipButton::setOn(bool isOn) {
    if (isOn == style_.isOn) {
        return;
    }
    style_.isOn = isOn;
    // Announced after the flag is stored, because the accessibility callback reads it live.
    announceCheckState(this);
    update();
}

void ChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style_.paint(painter, QRectF(rect()), text(), isDown());
}

} // namespace Spacewren
