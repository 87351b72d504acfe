#pragma once

#include <chrono>

namespace Platform {

// How far a background thread's nice value is raised. Lowered further, it gets so little beside busy programs
// of its own session (a terminal where a build runs) that a scan there barely moves; while the main thread
// works, background walkers give way to it (`giveWayToMainThread`) instead.
inline constexpr int backgroundNiceStep = 5;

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

// The main thread, as it starts and ends a pass of its event loop (from the first event it handles to the
// moment it waits for the next).
void markMainThreadPass(bool inPass);

// For a thread below the main thread, between short steps of its work, holding no lock: while the main thread
// is in a pass, at most every 200 µs it sleeps 50 µs, so that the main thread, and the threads it waits for,
// get the core. Sleeping rather than yielding keeps the thread's share: Linux (EEVDF) puts a thread that
// yields a whole slice back, and one that yields often gets almost nothing beside busy threads of its own
// session. Costs one load otherwise, and nothing for other threads.
void giveWayToMainThread();

} // namespace Platform
