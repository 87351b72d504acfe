#pragma once

class QWidget;

namespace Spacewren {

class Timing;

// Opens or closes `widget` where it stands: its height grows from nothing while it fades in, or shrinks away
// while it fades out, along `timing`; then it is simply shown or hidden. At once with animations off.
void reveal(QWidget* widget, bool open, const Timing& timing);

// Brings `widget` in with a fade and a scale from `fromScale` about its centre, along `timing`.
void fadeScaleIn(QWidget* widget, double fromScale, const Timing& timing);

} // namespace Spacewren
