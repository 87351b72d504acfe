#pragma once

class QWidget;

namespace Spacewren {

class Timing;

// Lets `widget` come in with an opacity transition of `seconds` (at once when animations are off).
void fadeIn(QWidget* widget, double seconds);
// The same along `timing`, a spring or a curve.
void fadeIn(QWidget* widget, const Timing& timing);

} // namespace Spacewren
