#pragma once

class QWidget;

namespace Spacewren {

// Lets `widget` come in with an opacity transition of `seconds` (at once when animations are off).
void fadeIn(QWidget* widget, double seconds);

} // namespace Spacewren
