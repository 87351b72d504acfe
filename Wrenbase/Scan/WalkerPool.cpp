#include "Wrenbase/Scan/WalkerPool.h"

#include "Wrenbase/Cancelled.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace Wrenbase {

namespace {

// One pass at its widest (4 roots, 8 walking tasks under each) and the scan's own tasks beside it.
constexpr std::size_t kCeiling = 48;
// Walkers the process keeps per core it may run on. A warm walk is bound by the cores, so more gains nothing,
// and each is one more thread beside the one that draws.
constexpr std::size_t kThreadsPerCore = 4;

// The ceiling for this process: the cores it may run on, as pinned, times kThreadsPerCore, within kCeiling.
std::size_t ceilingForThisProcess() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return kCeiling;
    }
    const auto cores = static_cast<std::size_t>(std::max(CPU_COUNT(&allowed), 1));
    return std::min(kCeiling, cores * kThreadsPerCore);
}

// Threads started together when a pool is first used: one root's walking tasks.
constexpr std::size_t kFirstThreads = 8;

} // namespace

// One pool per nice value, since a thread inherits the priority of the thread that made it and may not raise
// its own: work started at background priority walks at background priority, and other work does not.
std::array<std::atomic<WalkerPool*>, WalkerPool::kNiceValues> WalkerPool::pools_{};

WalkerPool& WalkerPool::forThisThread() {
    // A child made by fork has none of the pools' threads, and their locks may be caught mid-use: it makes
    // pools of its own, leaving the copied ones untouched.
    static const bool watchingForks = [] {
        ::pthread_atfork(nullptr, nullptr, [] {
            for (auto& pool : pools_) {
                pool.store(nullptr);
            }
        });
        return true;
    }();
    (void)watchingForks;
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    if (nice == -1 && errno != 0) {
        nice = 0;
    }
    auto& slot = pools_[static_cast<std::size_t>(std::clamp(nice, -20, 19) + 20)];
    WalkerPool* pool = slot.load();
    if (pool == nullptr) {
        static const std::size_t ceiling = ceilingForThisProcess();
        auto* made = new WalkerPool(ceiling);
        if (slot.compare_exchange_strong(pool, made)) {
            pool = made;
        } else {
            delete made; // another thread made it first; no thread of it was started
        }
    }
    return *pool;
}

void WalkerPool::post(Group* group) {
    std::unique_lock lock(mutex_);
    turns_.push_back(group);
    // A thread that is starting, or that one of them will start, takes a turn as soon as it runs: starting
    // another for the same turn would only cost a thread's start.
    if (idle_ + starting_ + wanted_ >= turns_.size()) {
        wake_.notify_one();
        return;
    }
    if (threads_ + wanted_ >= ceiling_) {
        return; // the turn waits for a thread to come free, or for its group's waiter to take it back
    }
    // The first work asks for a root's worth of walkers at once, as they will soon be wanted, rather than one
    // by one from a task that is busy listing.
    wanted_ = std::min(ceiling_ - threads_, threads_ == 0 ? kFirstThreads : wanted_ + 1);
    lock.unlock();
    startThread();
}

void WalkerPool::startThread() {
    {
        std::lock_guard lock(mutex_);
        if (wanted_ == 0) {
            return;
        }
        --wanted_;
        ++threads_;
        ++starting_;
    }
    try {
        std::thread([this] { work(); }).detach();
    } catch (...) {
        std::lock_guard lock(mutex_);
        --threads_;
        --starting_;
        wanted_ = 0;
        throw;
    }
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
    // Starting a thread takes long enough to matter beside a pass: the caller that asked for several started
    // only the first, and each new thread starts up to two more, so that they start side by side while the
    // first ones already work.
    try {
        startThread();
        startThread();
    } catch (const std::exception&) {
        // No thread could be made (or the memory for one): fewer threads, and the groups' waiters run what no
        // thread takes.
    }
    std::unique_lock lock(mutex_);
    --starting_;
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
