#pragma once

namespace Spacewren {

// A damped spring of unit mass, described as the pages give it: `response` is the period in seconds the
// spring would swing with if it were undamped, `dampingFraction` 1 is critical damping (no overshoot), below
// 1 it overshoots and rings.
struct Spring {
    double response = 0.55;
    double dampingFraction = 0.825;

    // How far along the way from start to target the motion is after `seconds`: 0 at the start, 1 at the
    // target (above 1 while an underdamped spring overshoots).
    double fraction(double seconds) const;
    // The time after which a motion over `points` stays within half a point of its target for good.
    double settlingTime(double points) const;
};

} // namespace Spacewren
