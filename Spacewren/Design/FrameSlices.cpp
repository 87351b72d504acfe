#include "Spacewren/Design/FrameSlices.h"

#include <QElapsedTimer>
#include <QTimer>

#include <utility>

namespace Spacewren {

namespace {

// Later slices of several works that run in one turn of the event loop share one slice's time: a turn is
// told by slices that follow each other without a gap.
struct TurnBudget {
    QElapsedTimer clock;
    qint64 turnStart = 0;
    qint64 lastEnd = 0;

    TurnBudget() { clock.start(); }

    // When the slice beginning now has to end, in the clock's milliseconds.
    qint64 begin() {
        const qint64 now = clock.elapsed();
        if (now - lastEnd > gapMs) {
            turnStart = now;
        }
        return turnStart + FrameSlices::sliceMs;
    }
    void end() { lastEnd = clock.elapsed(); }

    static constexpr qint64 gapMs = 1;
};

TurnBudget& turnBudget() {
    static TurnBudget budget;
    return budget;
}

} // namespace

void FrameSlices::start(Step step, std::function<void()> done) {
    ++generation_;
    step_ = std::make_shared<Step>(std::move(step));
    done_ = std::move(done);
    slice(generation_, true);
}

void FrameSlices::stop() {
    ++generation_;
    step_.reset();
    done_ = {};
}

void FrameSlices::slice(std::uint64_t generation, bool first) {
    if (generation != generation_ || !step_) {
        return;
    }
    TurnBudget& budget = turnBudget();
    // The first slice has a slice's time of its own: work that fits in it ends before `start` returns.
    const qint64 deadline = first ? budget.clock.elapsed() + sliceMs : budget.begin();
    bool finished = false;
    // At least one step each turn, so that the work goes on however busy the turn.
    do {
        // Held here: a step may start other work, which replaces this one.
        const std::shared_ptr<Step> step = step_;
        finished = (*step)();
        if (generation != generation_) {
            budget.end();
            return;
        }
    } while (!finished && budget.clock.elapsed() < deadline);
    budget.end();
    if (!finished) {
        QTimer::singleShot(0, this, [this, generation] { slice(generation, false); });
        return;
    }
    // What follows a long work comes on a turn of its own: it may start work of its own.
    if (first) {
        finish();
    } else {
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == generation_) {
                finish();
            }
        });
    }
}

void FrameSlices::finish() {
    step_.reset();
    if (auto done = std::exchange(done_, {})) {
        done();
    }
}

} // namespace Spacewren
