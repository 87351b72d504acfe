#pragma once

class QWidget;

namespace Spacewren {

class Timing;

// Lets `widget` come in with an opacity transition of `seconds` (at once when animations are off).
void fadeIn(QWidget* widget, double seconds);
// The same along `timing`, a spring or a curve.
void fadeIn(QWidget* widget, const Timing& timing);
// Lets a widget that is about to be hidden or replaced leave with an opacity transition of `seconds`: a
// picture of it, taken now, fades out in its place (nothing when animations are off or it is not on screen).
void fadeOut(QWidget* widget, double seconds);

} // namespace Spacewren
