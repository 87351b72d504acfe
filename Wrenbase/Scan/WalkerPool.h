#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

namespace Wrenbase {

// The threads every scan walks on: made as work asks for them (up to a ceiling) and kept for the process, so
// that the many short passes of one scan start no threads of their own. Work comes in groups; a thread that
// waits for its group runs that group's queued work itself, so a group never waits for threads that other
// groups hold. Work started in the background walks in the background, in the usual scheduling class: the
// idle class would leave it no core beside a busy program of its own session.
class WalkerPool {
  public:
    class Group;

    // The pool for work started at the calling thread's priority; its threads run at that priority. Never
    // destroyed: its threads may still be parked when the process ends.
    static WalkerPool& forThisThread();

    WalkerPool(const WalkerPool&) = delete;
    WalkerPool& operator=(const WalkerPool&) = delete;

  private:
    explicit WalkerPool(std::size_t ceiling) : ceiling_(ceiling) {}

    // Queues one turn of `group`'s runner; starts a thread when none is idle and the ceiling allows.
    void post(Group* group);
    // Starts one of the wanted threads, if any is still wanted.
    void startThread();
    // Takes back one queued turn of `group`; false when none is queued.
    bool withdraw(Group* group);
    void work();

    static constexpr std::size_t kNiceValues = 40;
    static std::array<std::atomic<WalkerPool*>, kNiceValues> pools_;

    const std::size_t ceiling_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Group*> turns_;
    std::size_t idle_ = 0;
    std::size_t threads_ = 0;  // started, running or parked
    std::size_t starting_ = 0; // started, not yet looking for turns
    std::size_t wanted_ = 0;   // to be started by the threads starting now
};

// Tasks run on the pool, at most `limit` at a time. The first task that throws stops the others (through the
// group's stop token) and wait() rethrows its error; tasks not yet started are then dropped. A stop of the
// parent token reaches every task. The destructor waits for every task but rethrows nothing.
class WalkerPool::Group {
  public:
    using Task = std::function<void(std::stop_token)>;

    explicit Group(std::size_t limit, std::stop_token parent = {},
                   WalkerPool& pool = WalkerPool::forThisThread());
    ~Group();

    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    void add(Task task);
    // Waits for every task, running queued ones on this thread; rethrows the first error, or Cancelled when
    // the parent asked to stop.
    void wait();

    std::stop_token token() const { return stop_.get_token(); }
    void cancel();

  private:
    friend class WalkerPool;

    // One runner: runs queued tasks one after another until none is left.
    void run();
    void settle();

    WalkerPool& pool_;
    const std::size_t limit_;
    std::stop_source stop_;
    std::stop_token parent_;
    std::optional<std::stop_callback<std::function<void()>>> parentLink_;

    std::mutex mutex_;
    std::condition_variable settled_;
    std::deque<Task> tasks_;
    std::size_t runners_ = 0; // queued in the pool or running
    std::size_t posts_ = 0;   // turns ever posted: a waiter looks again for one to take back
    std::exception_ptr error_;
};

} // namespace Wrenbase
