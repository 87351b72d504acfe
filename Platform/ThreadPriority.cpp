#include "Platform/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Platform {

namespace {

thread_local bool lowered = false;
thread_local bool idleTried = false;
thread_local bool idleClass = false;
thread_local long long lastYield = 0;

} // namespace

void lowerCurrentThreadPriority() {
    if (lowered) {
        return;
    }
    lowered = true;
    const auto self = static_cast<id_t>(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self);
    if (nice == -1 && errno != 0) {
        return;
    }
    // Failing leaves the thread where it was: slower to yield, never wrong.
    (void)::setpriority(PRIO_PROCESS, self, std::min(nice + 10, 19));
}

void idleCurrentThread() {
    if (idleTried) {
        return;
    }
    idleTried = true;
    const sched_param none{};
    idleClass = ::sched_setscheduler(static_cast<pid_t>(::gettid()), SCHED_IDLE, &none) == 0;
}

void yieldNowAndThen() {
    if (!idleClass && !lowered) {
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long at = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
    if (at - lastYield < 200'000) {
        return;
    }
    lastYield = at;
    (void)::sched_yield();
}

bool currentThreadBelowMainThread() {
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    if (own == -1 && errno != 0) {
        return false;
    }
    // On Linux a process id names its main thread alone here.
    const int main = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    if (main == -1 && errno != 0) {
        return false;
    }
    return own > main;
}

} // namespace Platform
