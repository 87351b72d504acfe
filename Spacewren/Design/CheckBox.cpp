/*
 * Shows one of three states in a small box and animates its fill between empty and full. A click
 * or Space only runs the action; the look changes when setState is called, which moves the fill,
 * repaints and announces the new state. Drawing lives in a static function that takes all it needs
 * as arguments, so the widget and views without one widget per box give the same picture.
 */
#include "Spacewren/Design/CheckBox.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/Theme.h"

#include <QPainter>

namespace Spacewren {

namespace {

// Blends each channel, alpha included, in a straight line: from 0.2 to 1.0 at amount 0.5 gives
// 0.6.
QColor mix(const QColor& from, const QColor& to, double amount) {
    auto lerp = [amount](float a, float b) { return static_cast<float>(a + (b - a) * amount); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace

CheckBox::CheckBox(State state, const QString& label, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), state_(state), fill_(state == State::off ? 0 : 1), action_(std::move(action)) {
    setFixedSize(16, 16);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it and Space ticks it; a click does not move the focus.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setRadius(this, 6);
    makeCheckBoxesAccessible();
    // The state is read as a state; the description stays what the row tells of its item.
    setAccessibleName(label);
    animation_.setEasingCurve(QEasingCurve::OutQuad);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        fill_ = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) {
            action_();
        }
    });
}

void CheckBox::setState(State state) {
    if (state == state_) {
        return;
    }
    state_ = state;
    const double target = state == State::off ? 0 : 1;
    // A running animation has to stop first, or its next step would overwrite a fill set directly
    // below.
    animation_.stop();
    const int duration = Motion::duration(this, 0.12);
    if (duration > 0 && isVisible()) {
        // Starting from the present fill avoids a jump when the state flips midway: a box at 0.4
        // on its way to 1 runs from 0.4 back to 0.
        animation_.setStartValue(fill_);
        animation_.setEndValue(target);
        animation_.setDuration(duration);
        animation_.start();
    } else {
        // With no duration, or while hidden, the fill jumps to its end. Going from on to mixed
        // keeps the target at 1, so only the symbol changes.
        fill_ = target;
    }
    update();
    // Whatever changed it (Space, a click, a tick of its group elsewhere), a reader hears the new state.
    announceCheckState(this);
}

QString CheckBox::accessibilityValue() const {
    switch (state_) {
    case State::on:
        return tr("checked", "Check box accessibility value");
    case State::off:
        return tr("unchecked", "Check box accessibility value");
    case State::mixed:
        return tr("mixed", "Check box accessibility value: partly selected");
    }
    return {};
}

void CheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QPointF(0, 0), state_, fill_, isEnabled(), devicePixelRatioF());
}

void CheckBox::paint(QPainter& painter, QPointF origin, State state, double fill, bool enabled, qreal ratio) {
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A locked (disabled) box shows at half strength.
    painter.setOpacity(painter.opacity() * (enabled ? 1.0 : 0.5));
    const QRectF square(0, 0, 16, 16);
    const double stroke = 1.25;
    // The stroke is centred on this rectangle, so half its width of inset keeps it within the 16
    // points and gives the outer edge a corner radius of 4.
    const QRectF inner = square.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor color = Theme::text();
    color.setAlphaF(static_cast<float>(fill));
    painter.setBrush(color);
    painter.setPen(QPen(mix(Theme::textTertiary(), Theme::text(), fill), stroke));
    painter.drawRoundedRect(inner, 4 - stroke / 2, 4 - stroke / 2);
    // Turning off drops the mark at once while the square fades out.
    if (state != State::off) {
        const char* symbol = state == State::on ? "checkmark" : "minus";
        const QImage mark = SymbolRegistry::image(symbol, QSize(10, 10), Theme::raised(), ratio);
        // This multiplies with the strength set above: a disabled box half filled draws its mark
        // at 0.25. The 10-point mark at 3 is centred, with 3 points left on each side.
        painter.setOpacity(painter.opacity() * fill);
        painter.drawImage(QPointF(3, 3), mark);
    }
    painter.restore();
}

} // namespace Spacewren
