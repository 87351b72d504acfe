#include "Platform/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Platform {

void lowerCurrentThreadPriority() {
    thread_local bool lowered = false;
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
    thread_local bool idle = false;
    if (idle) {
        return;
    }
    idle = true;
    const sched_param none{};
    (void)::sched_setscheduler(static_cast<pid_t>(::gettid()), SCHED_IDLE, &none);
}

} // namespace Platform
