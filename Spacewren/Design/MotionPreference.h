#pragma once

class QWidget;

namespace Spacewren {

// The application's motion switch, applied at the root of a window. Below that root, `reduceMotion` tells
// the animated views to shorten or drop their effects, and with animations turned off every animation is
// suppressed (`Motion::duration` gives 0).
struct MotionPreference {
    bool enabled = true;             // the animation setting
    bool systemReduceMotion = false; // the desktop's reduce-motion preference

    bool reduceMotion() const { return !enabled || systemReduceMotion; }
    bool suppressAnimations() const { return !enabled; }

    // Marks `root` and everything below it; a later call replaces the marks.
    void apply(QWidget* root) const;
};

namespace Motion {

// Whether `widget` or its nearest marked ancestor asks for reduced motion (false when none is marked).
bool reduceMotion(const QWidget* widget);
// Whether animations are switched off for `widget` (false when no ancestor is marked).
bool animationsSuppressed(const QWidget* widget);
// The length in milliseconds of an animation of `seconds` for `widget`: 0 when animations are suppressed.
int duration(const QWidget* widget, double seconds);

} // namespace Motion

} // namespace Spacewren
