#include "Spacewren/Design/ChipButton.h"

#include <QPainter>

namespace Spacewren {

ChipButton::ChipButton(const QString& label, bool isOn, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    style_.isOn = isOn;
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipButton::setOn(bool isOn) {
    style_.isOn = isOn;
    update();
}

void ChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style_.paint(painter, QRectF(rect()), text(), isDown());
}

} // namespace Spacewren
