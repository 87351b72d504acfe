#pragma once

namespace Platform {

// Puts the calling thread in the background, as a utility quality-of-service class does: its nice value is
// raised by 10 (to 19 at most) and it joins the idle scheduling class, so a thread that draws the interface
// keeps the cores whenever both want them and gets one back at once when it wakes. Linux keeps both per
// thread, and the threads this one starts inherit them. Done once per thread; later calls do nothing.
void lowerCurrentThreadPriority();

} // namespace Platform
