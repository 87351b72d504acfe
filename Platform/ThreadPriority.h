#pragma once

namespace Platform {

// Puts the calling thread in the background, as a utility quality-of-service class does: its nice value is
// raised by 10 (to 19 at most), so a thread that draws the interface keeps the cores whenever both want them.
// Linux keeps a nice value per thread. Done once per thread; later calls do nothing.
void lowerCurrentThreadPriority();

} // namespace Platform
