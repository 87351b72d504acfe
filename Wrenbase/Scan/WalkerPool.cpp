#include "Wrenbase/Scan/WalkerPool.h"

#include "Wrenbase/Cancelled.h"

#include <algorithm>
#include <pthread.h>
#include <thread>

namespace Wrenbase {

namespace {

// One pass at its widest (4 roots, 8 walking tasks under each) and the scan's own tasks beside it.
constexpr std::size_t kCeiling = 48;

} // namespace

// A child made by fork has none of the pool's threads, and its locks may be caught mid-use: it starts a
// pool of its own, leaving the copied one untouched.
std::atomic<WalkerPool*> WalkerPool::current_{nullptr};

WalkerPool& WalkerPool::shared() {
    static const bool made = [] {
        current_.store(new WalkerPool(kCeiling));
        ::pthread_atfork(nullptr, nullptr, [] { current_.store(new WalkerPool(kCeiling)); });
        return true;
    }();
    (void)made;
    return *current_.load();
}

void WalkerPool::post(Group* group) {
    std::lock_guard lock(mutex_);
    turns_.push_back(group);
    if (idle_ >= turns_.size()) {
        wake_.notify_one();
    } else if (threads_ < ceiling_) {
        ++threads_;
        std::thread([this] { work(); }).detach();
    }
    // Otherwise the turn waits for a thread to come free, or for its group's waiter to take it back.
}

bool WalkerPool::withdraw(Group* group) {
    std::lock_guard lock(mutex_);
    auto turn = std::find(turns_.begin(), turns_.end(), group);
    if (turn == turns_.end()) {
        return false;
    }
    turns_.erase(turn);
    return true;
}

void WalkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        while (turns_.empty()) {
            ++idle_;
            wake_.wait(lock);
            --idle_;
        }
        Group* group = turns_.front();
        turns_.pop_front();
        lock.unlock();
        group->run();
        lock.lock();
    }
}

WalkerPool::Group::Group(std::size_t limit, std::stop_token parent, WalkerPool& pool)
    : pool_(pool), limit_(std::max<std::size_t>(limit, 1)), parent_(std::move(parent)) {
    if (parent_.stop_possible()) {
        parentLink_.emplace(parent_, std::function<void()>([this] { stop_.request_stop(); }));
    }
}

WalkerPool::Group::~Group() {
    settle();
}

void WalkerPool::Group::add(Task task) {
    std::lock_guard lock(mutex_);
    if (error_ || stop_.stop_requested()) {
        return;
    }
    tasks_.push_back(std::move(task));
    if (runners_ < limit_) {
        ++runners_;
        ++posts_;
        pool_.post(this);
        settled_.notify_all(); // a waiter may take the new turn itself
    }
}

void WalkerPool::Group::cancel() {
    stop_.request_stop();
}

void WalkerPool::Group::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (error_ || stop_.stop_requested()) {
            tasks_.clear();
        }
        if (tasks_.empty()) {
            --runners_;
            settled_.notify_all();
            return;
        }
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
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

void WalkerPool::Group::settle() {
    for (;;) {
        std::size_t posts = 0;
        {
            std::lock_guard lock(mutex_);
            if (runners_ == 0) {
                return;
            }
            posts = posts_;
        }
        // A turn still queued in the pool runs here: the group never waits for a thread another group holds.
        if (pool_.withdraw(this)) {
            run();
            continue;
        }
        std::unique_lock lock(mutex_);
        settled_.wait(lock, [&] { return runners_ == 0 || posts_ != posts; });
    }
}

void WalkerPool::Group::wait() {
    settle();
    std::lock_guard lock(mutex_);
    if (error_) {
        auto error = error_;
        error_ = nullptr;
        std::rethrow_exception(error);
    }
    if (parent_.stop_requested()) {
        throw Cancelled();
    }
}

} // namespace Wrenbase
