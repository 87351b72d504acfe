// Preloaded into the application by bench/scan-turns.sh: times every pass of the main thread between two
// looks at its events (two calls of poll, by which the event loop waits for what comes next), from the start
// of the event loop until the process ends, and writes them up into the file SPACEWREN_BENCH_PASSES names:
// the number of passes, the longest, how many took longer than a 60 Hz frame, then every pass as its start on
// the monotonic clock (nanoseconds) and its length (milliseconds).
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double goalMs = 16.0;
constexpr long kept = 1 << 18;

bool recording = false;
long long started = 0;
long long lastLook = 0; // when the last look at the events returned
long passes = 0;
long over = 0;
double longest = 0;
long long passStart[kept];
double passMs[kept];

long long now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

bool onMainThread() {
    return gettid() == getpid();
}

void passEnds() {
    if (!recording || lastLook == 0 || !onMainThread()) {
        return;
    }
    const double ms = double(now() - lastLook) / 1e6;
    if (passes < kept) {
        passStart[passes] = lastLook;
        passMs[passes] = ms;
    }
    ++passes;
    longest = std::max(longest, ms);
    over += ms > goalMs ? 1 : 0;
}

void lookEnds() {
    if (recording && onMainThread()) {
        lastLook = now();
    }
}

void report() {
    const char* path = std::getenv("SPACEWREN_BENCH_PASSES");
    if (!recording || path == nullptr) {
        return;
    }
    recording = false;
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        return;
    }
    std::fprintf(out, "passes %ld longest %.1f over16 %ld run %.0f\n", passes, longest, over,
                 double(now() - started) / 1e6);
    for (long i = 0; i < std::min(passes, kept); ++i) {
        std::fprintf(out, "pass %lld %.3f\n", passStart[i], passMs[i]);
    }
    std::fclose(out);
}

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int poll(pollfd* fds, nfds_t count, int timeout) {
    static const auto real = next<int (*)(pollfd*, nfds_t, int)>("poll");
    passEnds();
    const int result = real(fds, count, timeout);
    lookEnds();
    return result;
}

int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
    static const auto real = next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
    passEnds();
    const int result = real(fds, count, timeout, mask);
    lookEnds();
    return result;
}

// QApplication::exec(): the event loop starts.
int _ZN12QApplication4execEv() {
    static const auto real = next<int (*)()>("_ZN12QApplication4execEv");
    started = now();
    lastLook = started;
    recording = true;
    return real();
}

// The application's benchmark hooks end the process this way (declared without returning by the C library).
void _Exit(int status) noexcept {
    static const auto real = next<void (*)(int)>("_Exit");
    report();
    real(status);
    std::abort();
}

} // extern "C"

__attribute__((destructor)) static void atEnd() {
    report();
}
