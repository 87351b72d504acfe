#include "Wrenbase/Scan/WalkCrew.h"

#include "Wrenbase/Cancelled.h"

namespace Wrenbase {

namespace {

thread_local int oneWalkingTask = 0;

// How long a looking task sleeps before it looks again without being woken: a missed wake-up costs no more.
constexpr auto kLookAgain = std::chrono::milliseconds(2);

} // namespace

std::optional<std::size_t> WalkCrew::enlist() {
    std::size_t asked = asked_.load();
    while (asked < limit_) {
        if (asked_.compare_exchange_weak(asked, asked + 1)) {
            return asked;
        }
    }
    return std::nullopt;
}

bool WalkCrew::offer() {
    if (looking_.load() == 0) {
        return asked_.load() < limit_;
    }
    {
        std::lock_guard lock(mutex_);
        ++offers_;
    }
    // Every task that looks: at the end of a walk several are out of work at once, and each of them woken
    // only by the next offer would wait for one folder's listing after another.
    wake_.notify_all();
    return false;
}

bool WalkCrew::seek(const std::function<bool()>& search, const std::stop_token& token) {
    looking_.fetch_add(1);
    for (;;) {
        std::size_t offers = 0;
        {
            std::lock_guard lock(mutex_);
            if (done_) {
                return false;
            }
            offers = offers_;
        }
        checkCancellation(token);
        if (search()) {
            return true;
        }
        std::unique_lock lock(mutex_);
        if (done_) {
            return false;
        }
        if (offers_ != offers) {
            continue;
        }
        if (looking_.load() == started_.load()) {
            done_ = true;
            wake_.notify_all();
            return false;
        }
        wake_.wait_for(lock, kLookAgain);
    }
}

OneWalkingTask::OneWalkingTask() {
    ++oneWalkingTask;
}

OneWalkingTask::~OneWalkingTask() {
    --oneWalkingTask;
}

bool OneWalkingTask::active() {
    return oneWalkingTask > 0;
}

} // namespace Wrenbase
