#pragma once

#include "Support/App/FakeEngine.h"

#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <functional>

namespace TestSupport {

// A FakeEngine with two more controls: removals answered by a script, and a sequence of free-space readings.
class ScriptedEngine : public FakeEngine {
  public:
    using RemoveScript = std::function<Wrenbase::RemovalResult(const std::vector<Wrenbase::CleanupCandidate>&,
                                                               Wrenbase::RemovalMode)>;

    // When set, each removal is recorded in `removeOp` and answered with the script's result on the next turn
    // of the event loop; when unset, it waits in `removeOp` for the test.
    RemoveScript removeScript;
    // Free-space readings answered in order, the last one repeated; empty: `capacity`.
    std::deque<std::int64_t> capacities;
    // When set, refusals are judged again by it, answered on the next turn of the event loop; the lists it
    // was given are recorded in `judged`.
    std::function<std::vector<Wrenbase::CleanupCandidate>(std::vector<Wrenbase::CleanupCandidate>)>
        judgeScript;
    std::vector<std::vector<Wrenbase::CleanupCandidate>> judged;

    // A script that removes every item it is given.
    static RemoveScript removingAll() {
        return [](const std::vector<Wrenbase::CleanupCandidate>& chunk, Wrenbase::RemovalMode) {
            return Wrenbase::RemovalResult{chunk, {}, {}, 0, std::nullopt};
        };
    }

    QFuture<Wrenbase::RemovalResult> remove(const std::vector<Wrenbase::CleanupCandidate>& candidates,
                                            Wrenbase::RemovalMode mode) override {
        if (!removeScript) {
            return FakeEngine::remove(candidates, mode);
        }
        removeOp.answer = removeScript(candidates, mode);
        auto future = FakeEngine::remove(candidates, mode);
        removeOp.answer.reset();
        return future;
    }

    QFuture<std::vector<Wrenbase::CleanupCandidate>>
    judgeStandingRefusals(std::vector<Wrenbase::CleanupCandidate> candidates) override {
        judged.push_back(candidates);
        if (!judgeScript) {
            return FakeEngine::judgeStandingRefusals(std::move(candidates));
        }
        return QtConcurrent::run(judgeScript, std::move(candidates));
    }

    std::int64_t availableCapacity() override {
        FakeEngine::availableCapacity();
        if (capacities.empty()) {
            return capacity;
        }
        const std::int64_t value = capacities.front();
        if (capacities.size() > 1) {
            capacities.pop_front();
        }
        return value;
    }
};

} // namespace TestSupport
