#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace Wrenbase {

// Runs tasks on at most `limit` threads of its own. The first task that throws stops the others (through the
// group's stop token) and its error is rethrown by wait(); tasks not yet started are then dropped. A stop of
// the parent token reaches every task. The destructor waits for all tasks but rethrows nothing.
class TaskGroup {
  public:
    using Task = std::function<void(std::stop_token)>;

    explicit TaskGroup(std::size_t limit, std::stop_token parent = {});
    ~TaskGroup();

    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    void add(Task task);
    // Waits for every task; rethrows the first error, or Cancelled when the parent asked to stop.
    void wait();

    std::stop_token token() const { return stop_.get_token(); }
    void cancel() { stop_.request_stop(); }

  private:
    void work();
    void joinAll();

    std::size_t limit_;
    std::stop_source stop_;
    std::optional<std::stop_callback<std::function<void()>>> parentLink_;
    std::stop_token parent_;

    std::mutex mutex_;
    std::deque<Task> queue_;
    std::condition_variable wake_;
    std::size_t idleWorkers_ = 0;
    std::size_t aliveWorkers_ = 0;
    bool closing_ = false;
    std::vector<std::thread> workers_;
    std::exception_ptr error_;
};

} // namespace Wrenbase
