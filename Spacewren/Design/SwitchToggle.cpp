/*
 * Shows an on/off state that its owner controls. A click only emits the opposite of the current
 * state; the switch changes when setOn is called, which slides the knob by animating a position
 * from 0 (off) to 1 (on). Painting uses that position for both the knob and the track colour, so
 * the two move together, while accessibility reads the logical state, which changes at once.
 */
#include "Spacewren/Design/SwitchToggle.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace Spacewren {

SwitchToggle::SwitchToggle(bool isOn, const QString& label, Size size, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent), on_(isOn), size_(size), tint_(tint), position_(isOn ? 1 : 0) {
    setAccessibleName(label);
    makeSwitchAccessible(this, [this] { return on_; });
    setToolTip(QString());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setRadius(this, size_ == Size::Regular ? 14 : 12);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toDouble();
        update();
    });
    // The button is not checkable, so a click alters nothing here: if the owner does not call
    // setOn, the switch stays as it was.
    connect(this, &QAbstractButton::clicked, this, [this] { emit flipped(!on_); });
}

QColor SwitchToggle::tint() const {
    return tint_.isValid() ? tint_ : Theme::success();
}

QSize SwitchToggle::sizeHint() const {
    return size_ == Size::Regular ? QSize(38, 22) : QSize(32, 18);
}

void SwitchToggle::setOn(bool isOn) {
    if (isOn == on_) {
        return;
    }
    on_ = isOn;
    // Announced only after the new state is stored, because the accessible state is read from on_.
    announceCheckState(this);
    animation_.stop();
    const int duration = Motion::duration(this, 0.15);
    // With no duration or while hidden, the knob jumps to its end position, so a switch set before
    // it is shown does not slide on appearing.
    if (duration <= 0 || !isVisible()) {
        position_ = on_ ? 1 : 0;
        update();
        return;
    }
    animation_.setDuration(duration);
    // Starting from the current position lets a change in mid-slide turn back from where the knob
    // is instead of jumping. Both ends are doubles, as Qt interpolates only between values of one
    // type.
    animation_.setStartValue(position_);
    animation_.setEndValue(on_ ? 1.0 : 0.0);
    animation_.start();
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.4);
    }
    const QColor tint = this->tint();
    const QSizeF size = sizeHint();
    const QRectF track((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                       size.height());
    const double radius = track.height() / 2;
    // The track blends from the neutral control colour to the tint as the knob moves.
    const QColor off = Theme::controlHover();
    QColor fill;
    fill.setRgbF(off.redF() + (tint.redF() - off.redF()) * position_,
                 off.greenF() + (tint.greenF() - off.greenF()) * position_,
                 off.blueF() + (tint.blueF() - off.blueF()) * position_,
                 off.alphaF() + (tint.alphaF() - off.alphaF()) * position_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    const double inset = 2;
    const double knob = track.height() - 2 * inset;
    // The knob travels the track width less its own width and both insets: at 38 by 22 the knob is
    // 18 wide and moves 16, from 2 to 18 within the track.
    const double x = track.left() + inset + (track.width() - knob - 2 * inset) * position_;
    painter.setBrush(isDown() ? QColor(225, 225, 225) : QColor(Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
}

} // namespace Spacewren
