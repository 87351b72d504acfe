/*
 * Runs queued tasks on threads the group starts itself, at most limit_ at once. add() queues a
 * task and wakes an idle worker or starts another, work() is the loop of each worker, and
 * joinAll() closes the group and collects the threads. The queue, counters and first error are
 * shared under mutex_, which is released while a task runs.
 */
#include "Wrenbase/TaskGroup.h"

#include "Wrenbase/Cancelled.h"

namespace Wrenbase {

TaskGroup::TaskGroup(std::size_t limit, std::stop_token parent)
    : limit_(limit == 0 ? 1 : limit), parent_(std::move(parent)) {
    if (parent_.stop_possible()) {
        parentLink_.emplace(parent_, std::function<void()>([this] {
                                // The stop is requested before the lock is taken: a worker that
                                // has just checked for a stop is then already waiting when
                                // notify_all comes, and cannot sleep through it.
                                stop_.request_stop();
                                std::lock_guard lock(mutex_);
                                wake_.notify_all();
                            }));
    }
}

TaskGroup::~TaskGroup() {
    joinAll();
}

void TaskGroup::add(Task task) {
    std::lock_guard lock(mutex_);
    if (error_ || stop_.stop_requested()) {
        return;
    }
    queue_.push_back(std::move(task));
    if (idleWorkers_ > 0) {
        wake_.notify_one();
    } else if (aliveWorkers_ < limit_) {
        ++aliveWorkers_;
        workers_.emplace_back([this] { work(); });
    }
}

void TaskGroup::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (error_ || stop_.stop_requested()) {
            queue_.clear();
            --aliveWorkers_;
            wake_.notify_all();
            return;
        }
        if (queue_.empty()) {
            // Checked only once the queue is empty, so closing still lets tasks already queued
            // run.
            if (closing_) {
                --aliveWorkers_;
                return;
            }
            ++idleWorkers_;
            wake_.wait(lock);
            --idleWorkers_;
            continue;
        }
        Task task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        try {
            task(stop_.get_token());
        } catch (...) {
            lock.lock();
            if (!error_) {
                error_ = std::current_exception();
            }
            stop_.request_stop();
            continue;
        }
        lock.lock();
    }
}

void TaskGroup::joinAll() {
    // A running task may still add work (and so start a worker) while we join: join until none is left.
    for (;;) {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            wake_.notify_all();
            // The threads are joined outside the lock, since a worker needs mutex_ to finish.
            workers.swap(workers_);
        }
        if (workers.empty()) {
            return;
        }
        for (auto& worker : workers) {
            worker.join();
        }
    }
}

void TaskGroup::wait() {
    joinAll();
    std::lock_guard lock(mutex_);
    if (error_) {
        auto error = error_;
        // Cleared so that a second wait() does not rethrow it; the stop stays requested, so add()
        // keeps dropping tasks.
        error_ = nullptr;
        std::rethrow_exception(error);
    }
    if (parent_.stop_requested()) {
        throw Cancelled();
    }
}

} // namespace Wrenbase
