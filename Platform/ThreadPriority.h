#pragma once

#include <chrono>

namespace Platform {

// How far a background thread's nice value is raised. A thread lowered further gets so little beside busy
// programs of its own session (a terminal where a build runs) that a scan there barely moves; one lowered
// less takes more of the core from the thread that draws.
inline constexpr int backgroundNiceStep = 9;

// The scheduler slice asked for the threads that draw.
inline constexpr std::chrono::microseconds drawingSlice{500};

// Puts the calling thread in the background, as a utility quality-of-service class does: its nice value is
// raised by backgroundNiceStep (to 19 at most), so a thread that draws the interface keeps the cores whenever
// both want them, and it takes the scheduler's usual slice again where it had inherited the short one of a
// thread that draws. Linux keeps both per thread, and the threads and programs this one starts inherit them.
// Done once per thread; later calls do nothing.
void lowerCurrentThreadPriority();

// For the thread that draws, before it starts others: asks the scheduler for short slices (drawingSlice), so
// that on waking it takes the core at once from a background thread running there instead of waiting out that
// thread's slice. The threads it starts inherit them (the toolkit's fill threads, which it waits for). Linux
// honours the request from 6.12 (EEVDF's custom slices); an older kernel ignores it.
void shortenCurrentThreadSlices();

} // namespace Platform
