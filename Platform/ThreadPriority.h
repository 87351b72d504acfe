#pragma once

namespace Platform {

// Puts the calling thread in the background, as a utility quality-of-service class does: its nice value is
// raised by 10 (to 19 at most), so a thread that draws the interface keeps the cores whenever both want them.
// Linux keeps it per thread, and the threads and programs this one starts inherit it. Done once per thread;
// later calls do nothing.
void lowerCurrentThreadPriority();

// Puts the calling thread in the idle scheduling class as well, so a thread that wakes to draw (the main
// thread, or the threads the toolkit hands a large fill to) takes the core from it at once rather than after
// its slice. Only for threads that start no program: a program inherits the class, and an ordinary user's
// process can never leave it, so a tool would wait behind every busy program. Done once per thread.
void idleCurrentThread();

} // namespace Platform
