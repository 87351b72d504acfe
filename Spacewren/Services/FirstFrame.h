#pragma once

#include <functional>

namespace Spacewren {

// Work that waits for the main window's first frame: a window being shown is drawn before a scan fills the
// cores and the disk. Main thread only.
namespace FirstFrame {

// A window is about to be shown: work handed to `whenDrawn` from now on waits. Released by `drawn`, or after
// `holdLimitMs` when no frame comes (a window that is never exposed).
void hold();
// The frame is on the screen: the work that waited starts, in the order it came.
void drawn();
// Runs `work` now, or once the frame is drawn while a window is being shown.
void whenDrawn(std::function<void()> work);
bool isHeld();

inline constexpr int holdLimitMs = 500;

} // namespace FirstFrame

} // namespace Spacewren
