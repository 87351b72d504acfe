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

// For a thread put below the main thread here (lowered or idle), called between short steps of its work: at
// most every 200 µs it gives the core to any thread that waits for it. Linux was seen to leave a thread that
// draws waiting behind such threads: woken on a core of idle-class threads while another program keeps the
// cores busy, until the next tick (4 ms at 250 Hz); beside a lowered thread, up to its slices (16 ms seen). A
// thread that draws wakes that way on every fill it hands to the toolkit's threads. Costs one clock read
// otherwise, and nothing for other threads.
void yieldNowAndThen();

// Whether the calling thread runs below the process's main thread (a higher nice value than the main
// thread's): it was put in the background, whatever priority the whole process was started at.
bool currentThreadBelowMainThread();

} // namespace Platform
