#include "Platform/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>

namespace Platform {

namespace {

thread_local bool lowered = false;
// Whether this thread runs below the main thread: unknown (-1), no (0) or yes (1). Known once asked, as a
// thread once lowered stays so.
thread_local int belowMainThread = -1;
thread_local std::chrono::steady_clock::time_point lastGiven{};
std::atomic<bool> mainThreadInPass{false};

constexpr std::chrono::microseconds giveWayEvery{200};
constexpr timespec giveWayFor{0, 50'000};

// The start of the kernel's scheduling attributes, as sched_setattr(2) lays them out; the C library of this
// system has no call for it.
struct SchedulingAttributes {
    std::uint32_t size = sizeof(SchedulingAttributes);
    std::uint32_t policy = SCHED_OTHER;
    std::uint64_t flags = 0;
    std::int32_t nice = 0;
    std::uint32_t priority = 0;
    std::uint64_t runtime = 0; // for the usual class, the slice asked for; 0 is the scheduler's own
    std::uint64_t deadline = 0;
    std::uint64_t period = 0;
};

// sched_setattr(2): the thread keeps its scheduling class.
constexpr std::uint64_t keepPolicy = 0x08;

// Sets the calling thread's nice value and slice (0: the scheduler's own), in the class it is in.
bool setNiceAndSlice(int nice, std::chrono::nanoseconds slice) {
    SchedulingAttributes attributes;
    attributes.flags = keepPolicy;
    attributes.nice = nice;
    attributes.runtime = static_cast<std::uint64_t>(slice.count());
    return ::syscall(SYS_sched_setattr, 0, &attributes, 0U) == 0;
}

std::optional<int> niceOfThisThread(id_t self) {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self);
    if (nice == -1 && errno != 0) {
        return std::nullopt;
    }
    return nice;
}

// Whether the calling thread runs at a higher nice value than the process's main thread.
bool belowTheMainThread() {
    if (belowMainThread < 0) {
        const std::optional<int> own = niceOfThisThread(static_cast<id_t>(::gettid()));
        // On Linux a process id names its main thread alone here.
        const std::optional<int> main = niceOfThisThread(static_cast<id_t>(::getpid()));
        belowMainThread = own && main && *own > *main ? 1 : 0;
    }
    return belowMainThread == 1;
}

} // namespace

void lowerCurrentThreadPriority() {
    if (lowered) {
        return;
    }
    lowered = true;
    belowMainThread = -1;
    const auto self = static_cast<id_t>(::gettid());
    const std::optional<int> before = niceOfThisThread(self);
    if (!before) {
        return;
    }
    const int nice = std::min(*before + backgroundNiceStep, 19);
    // Failing leaves the thread where it was: slower to yield, never wrong. A kernel without custom slices
    // takes the nice value alone.
    if (!setNiceAndSlice(nice, std::chrono::nanoseconds(0))) {
        (void)::setpriority(PRIO_PROCESS, self, nice);
    }
}

void shortenCurrentThreadSlices() {
    if (const std::optional<int> nice = niceOfThisThread(static_cast<id_t>(::gettid()))) {
        (void)setNiceAndSlice(*nice, drawingSlice);
    }
}

void markMainThreadPass(bool inPass) {
    mainThreadInPass.store(inPass, std::memory_order_relaxed);
}

void giveWayToMainThread() {
    if (!mainThreadInPass.load(std::memory_order_relaxed) || !belowTheMainThread()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastGiven < giveWayEvery) {
        return;
    }
    lastGiven = now;
    (void)::nanosleep(&giveWayFor, nullptr);
}

} // namespace Platform
