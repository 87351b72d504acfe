/*
 * Paints a pill-shaped switch and reports clicks without changing its own state. A click emits
 * flipped() with the opposite of on_, and the knob moves only once setOn() is called with that
 * value. setOn() does not emit flipped(), so a handler of that signal can call it without starting
 * a loop.
 */
#include "Spacewren/Shell/ToggleSwitch.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace Spacewren {

ToggleSwitch::ToggleSwitch(bool on, const QString& accessibleName, bool small, QWidget* parent)
    : QAbstractButton(parent), on_(on), small_(small) {
    setAccessibleName(accessibleName);
    makeSwitchAccessible(this, [this] { return on_; });
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setRadius(this, 14);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { emit flipped(!on_); });
}

void ToggleSwitch::setOn(bool on) {
    // Setting the value already shown neither announces a change nor repaints.
    if (on_ != on) {
        on_ = on;
        announceSwitchState(this);
        update();
    }
}

QSize ToggleSwitch::sizeHint() const {
    return small_ ? QSize(30, 18) : QSize(38, 22);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.4);
    }
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(path, on_ ? Theme::success() : Theme::controlHover());
    const double inset = 2;
    // At 38 by 22 the track is 37 by 21 and the knob 17 across, with its left edge at 2.5 when off
    // and 18.5 when on.
    const double knob = track.height() - 2 * inset;
    const double x = on_ ? track.right() - inset - knob : track.left() + inset;
    painter.setBrush(QColor(255, 255, 255));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
}

} // namespace Spacewren
