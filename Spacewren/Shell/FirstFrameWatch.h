#pragma once

#include <functional>

class QWidget;

namespace Spacewren {

// Calls `then` once, on the main thread, right after `window` (a shown top-level widget) has drawn its next
// frame on the screen: the turn after the window's platform window is first exposed, when the whole frame is
// drawn and handed to the window system. Nothing is called when the window goes first.
void watchFirstFrame(QWidget* window, std::function<void()> then);

} // namespace Spacewren
