#pragma once

#include <functional>

class QWidget;

namespace Spacewren {

// Calls `then` once, on the main thread, right after `window` (a shown top-level widget) has drawn its next
// frame on the screen: the turn after the window's platform window is first exposed, when the whole frame is
// drawn and handed to the window system. Nothing is called when the window goes first.
void watchFirstFrame(QWidget* window, std::function<void()> then);

// The same, once the window system has also taken that frame in: on X11 after a round trip sent behind the
// frame, so that work started then does not compete with the server drawing it. The main thread never waits
// for the answer. Elsewhere it is `watchFirstFrame`.
void watchFirstFrameTaken(QWidget* window, std::function<void()> then);

// Blocks until the window system has handled every request sent so far: on X11 one round trip, with no
// event handled meanwhile, so nothing more is drawn before it returns. Elsewhere `QGuiApplication::sync()`.
void waitForWindowSystem();

} // namespace Spacewren
