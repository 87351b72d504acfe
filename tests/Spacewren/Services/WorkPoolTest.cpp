#include "Spacewren/Services/WorkPool.h"

#include <QTest>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Spacewren::dropInPool;
using Spacewren::dropInPoolIfLarge;

int niceOfThisThread() {
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

// Where and at what nice value the last armed probe was destroyed.
struct Seen {
    std::mutex mutex;
    std::optional<std::thread::id> thread;
    int nice = 0;
    int destroyed = 0;
};

class Probe {
  public:
    explicit Probe(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
    Probe(Probe&& other) noexcept : seen_(std::move(other.seen_)) {}
    Probe& operator=(Probe&&) = delete;
    ~Probe() {
        if (seen_) {
            std::lock_guard lock(seen_->mutex);
            seen_->thread = std::this_thread::get_id();
            seen_->nice = niceOfThisThread();
            ++seen_->destroyed;
        }
    }

  private:
    std::shared_ptr<Seen> seen_;
};

TEST(WorkPool, ALargeValueIsFreedOnAPoolThreadInTheBackgroundASmallOneAtOnce) {
    auto seen = std::make_shared<Seen>();
    std::vector<Probe> many;
    for (int i = 0; i < 1'000; ++i) {
        many.emplace_back(seen);
    }
    dropInPoolIfLarge(std::move(many));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(seen->mutex);
            return seen->destroyed == 1'000;
        },
        30'000));
    {
        std::lock_guard lock(seen->mutex);
        EXPECT_NE(*seen->thread, std::this_thread::get_id());
        EXPECT_EQ(seen->nice, std::min(niceOfThisThread() + 10, 19));
    }

    auto few = std::make_shared<Seen>();
    std::vector<Probe> small;
    small.emplace_back(few);
    dropInPoolIfLarge(std::move(small));
    std::lock_guard lock(few->mutex);
    EXPECT_EQ(few->destroyed, 1);
    EXPECT_EQ(*few->thread, std::this_thread::get_id());
}

TEST(WorkPool, ADroppedValueIsDestroyedOnceAndNotCopied) {
    auto seen = std::make_shared<Seen>();
    dropInPool(Probe(seen));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(seen->mutex);
            return seen->destroyed == 1;
        },
        30'000));
    Spacewren::workPool().waitForDone();
    std::lock_guard lock(seen->mutex);
    EXPECT_EQ(seen->destroyed, 1);
}

} // namespace
