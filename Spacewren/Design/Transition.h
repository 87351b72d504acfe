#pragma once

#include "Spacewren/Design/Spring.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace Spacewren {

namespace Motion {

// Seconds on a steady clock; every `Transition` reads it, so a test can stop time and step it.
using Clock = std::function<double()>;
double now();
// Replaces the clock for the whole process; an empty clock brings the steady clock back.
void setClock(Clock clock);

} // namespace Motion

// How a motion runs from its start to its end: a spring, or a curve of a fixed length.
class Timing {
  public:
    enum class Curve { linear, easeIn, easeOut, easeInOut, spring };

    // `points` is how far the motion carries on screen: the spring ends once it is within half a point.
    static Timing spring(double response, double dampingFraction, double points = 100);
    static Timing linear(double seconds) { return {Curve::linear, seconds}; }
    static Timing easeIn(double seconds) { return {Curve::easeIn, seconds}; }
    static Timing easeOut(double seconds) { return {Curve::easeOut, seconds}; }
    static Timing easeInOut(double seconds) { return {Curve::easeInOut, seconds}; }

    Curve curve() const { return curve_; }
    // Seconds until the motion is over.
    double length() const { return seconds_; }
    // The share of the way covered after `seconds`: 0 at the start, exactly 1 from `length` on.
    double fraction(double seconds) const;

  private:
    Timing(Curve curve, double seconds) : curve_(curve), seconds_(seconds) {}

    Curve curve_;
    double seconds_;
    Spring spring_;
};

// One animated number: `animate` moves it to a target along a timing, calling `apply` with each new value.
// Its frame clock runs only while it moves. With animations turned off below `owner` it jumps at once.
class Transition : public QObject {
    Q_OBJECT

  public:
    using Apply = std::function<void(double)>;

    Transition(QWidget* owner, double value, Apply apply);

    double value() const { return value_; }
    double target() const { return to_; }
    bool isRunning() const { return running_; }

    // Moves from the current value to `to`; a running motion is replaced from where it stands.
    void animate(double to, const Timing& timing);
    // Jumps to `value` and stops.
    void set(double value);
    // Takes the value for the clock's present moment; the frame clock calls it.
    void advance();

  signals:
    // The motion reached its target (not sent for a jump).
    void finished();

  private:
    QWidget* owner_;
    Apply apply_;
    double value_;
    double from_;
    double to_;
    double start_ = 0;
    Timing timing_ = Timing::linear(0);
    bool running_ = false;
    QTimer frames_;
};

} // namespace Spacewren
