#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

namespace Wrenbase {

// The walking tasks of one root and who among them is out of work. A task whose own stack runs dry looks
// for folders on the other tasks' stacks; the root is done when every task that runs is looking at once,
// because then no stack holds a folder any more. A task asked for but not yet running on a thread holds no
// folder, so the others never wait for it: when it starts after the root is done, it finds nothing to do.
class WalkCrew {
  public:
    explicit WalkCrew(std::size_t limit) : limit_(limit == 0 ? 1 : limit) {}

    WalkCrew(const WalkCrew&) = delete;
    WalkCrew& operator=(const WalkCrew&) = delete;

    std::size_t limit() const { return limit_; }

    // Asks for one more walking task and answers its number (from 0); absent when `limit` were asked for.
    std::optional<std::size_t> enlist();
    // Called by a task as it starts running, before it takes any folder.
    void join() { started_.fetch_add(1); }

    // Called after a task made more folders available to others: wakes the tasks that are looking. True when
    // nobody was looking and fewer than `limit` tasks run, so that starting another would help.
    bool offer();

    // Marks the calling task as looking for work and calls `search` until it finds some or the root is done.
    // `search` answers true once it took work, and must call `found()` before it lets go of what held that
    // work, so that no instant shows every task looking while one of them holds a folder. Answers false when
    // the root is done; throws Cancelled once `token` asks to stop.
    bool seek(const std::function<bool()>& search, const std::stop_token& token);
    void found() { looking_.fetch_sub(1); }

  private:
    const std::size_t limit_;
    std::atomic<std::size_t> asked_{0};
    std::atomic<std::size_t> started_{0};
    std::atomic<std::size_t> looking_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::size_t offers_ = 0; // under mutex_
    bool done_ = false;      // under mutex_
};

// While one lives on a thread, the file-scanner passes started on that thread walk every root with a single
// task: the walk that the shared one must agree with, field by field.
class OneWalkingTask {
  public:
    OneWalkingTask();
    ~OneWalkingTask();
    OneWalkingTask(const OneWalkingTask&) = delete;
    OneWalkingTask& operator=(const OneWalkingTask&) = delete;

    static bool active();
};

} // namespace Wrenbase
