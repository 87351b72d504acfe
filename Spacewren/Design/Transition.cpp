/*
 * Animates a number and hands each new value to a callback. `animate` stores the start value,
 * target, timing and start time, then starts a 16 ms timer. Every tick calls `advance`, which
 * works the value out afresh from the elapsed time, so late ticks cost smoothness but not
 * duration. Both a jump and the end of a motion go through `set`, the one place that clears
 * `running_`.
 */
#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/MotionPreference.h"

#include <QEasingCurve>
#include <QWidget>

#include <chrono>

namespace Spacewren {

namespace Motion {

namespace {

Clock& installed() {
    static Clock clock;
    return clock;
}

} // namespace

double now() {
    // An empty `std::function` tests false, which is how an empty clock falls through to the
    // steady one.
    if (const Clock& clock = installed()) {
        return clock();
    }
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void setClock(Clock clock) {
    installed() = std::move(clock);
}

} // namespace Motion

namespace {

// The curves of the desktop toolkit the pages were drawn with: cubic Béziers through (0, 0) and (1, 1).
QEasingCurve bezier(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

const QEasingCurve& curveFor(Timing::Curve curve) {
    static const QEasingCurve easeIn = bezier(0.42, 0, 1, 1);
    static const QEasingCurve easeOut = bezier(0, 0, 0.58, 1);
    static const QEasingCurve easeInOut = bezier(0.42, 0, 0.58, 1);
    static const QEasingCurve linear(QEasingCurve::Linear);
    switch (curve) {
    case Timing::Curve::easeIn:
        return easeIn;
    case Timing::Curve::easeOut:
        return easeOut;
    case Timing::Curve::easeInOut:
        return easeInOut;
    default:
        return linear;
    }
}

} // namespace

Timing Timing::spring(double response, double dampingFraction, double points) {
    Timing timing(Curve::spring, 0);
    timing.spring_ = Spring{response, dampingFraction};
    // The length is worked out once here, so `advance` can treat a spring like a curve of fixed
    // length.
    timing.seconds_ = timing.spring_.settlingTime(points);
    return timing;
}

double Timing::fraction(double seconds) const {
    // Tested first so that a timing of length 0 gives 1 and never reaches the division below.
    if (seconds >= seconds_) {
        return 1;
    }
    if (seconds <= 0) {
        return 0;
    }
    if (curve_ == Curve::spring) {
        return spring_.fraction(seconds);
    }
    return curveFor(curve_).valueForProgress(seconds / seconds_);
}

Transition::Transition(QWidget* owner, double value, Apply apply)
    : QObject(owner), owner_(owner), apply_(std::move(apply)), value_(value), from_(value), to_(value) {
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, &Transition::advance);
}

void Transition::animate(double to, const Timing& timing) {
    // Repeating the current target must not restart the clock, or steady repeats would keep the
    // motion from ending. The new timing is ignored in that case.
    if (to == to_ && running_) {
        return;
    }
    if (Motion::animationsSuppressed(owner_) || timing.length() <= 0 || to == value_) {
        set(to);
        return;
    }
    from_ = value_;
    to_ = to;
    timing_ = timing;
    start_ = Motion::now();
    running_ = true;
    frames_.start();
}

void Transition::set(double value) {
    frames_.stop();
    running_ = false;
    from_ = to_ = value;
    // The state above is settled before the callback runs, and an unchanged value does not call
    // it.
    if (value_ != value) {
        value_ = value;
        if (apply_) {
            apply_(value_);
        }
    }
}

void Transition::advance() {
    if (!running_) {
        return;
    }
    const double elapsed = Motion::now() - start_;
    // A hair of slack: clock readings are sums of floating-point seconds.
    if (elapsed >= timing_.length() - 1e-9) {
        set(to_);
        emit finished();
        return;
    }
    // From 10 to 20 with a fraction of 0.25 this gives 12.5.
    value_ = from_ + (to_ - from_) * timing_.fraction(elapsed);
    if (apply_) {
        apply_(value_);
    }
}

} // namespace Spacewren
