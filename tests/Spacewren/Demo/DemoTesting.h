#pragma once

#include "Spacewren/Demo/DemoEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>

namespace TestSupport {

// Runs the event loop until `done` holds; false when that takes longer than `timeoutMs`. The default holds on
// a loaded two-core machine running the sanitized build; a passing wait returns as soon as `done` holds.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 120000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(1);
    }
    return true;
}

// Runs the event loop until the future has finished.
template <typename T> QFuture<T> settled(QFuture<T> future) {
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); })) << "the future never finished";
    return future;
}

// The value of a future, once it has finished.
template <typename T> T valueOf(QFuture<T> future) {
    return settled(std::move(future)).result();
}

// The future `call` returns, once finished, and how long after the call it finished, in ms.
template <typename T> std::pair<QFuture<T>, std::int64_t> timed(const std::function<QFuture<T>()>& call) {
    QElapsedTimer timer;
    timer.start();
    QFuture<T> future = call();
    std::int64_t finished = -1;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, [&] { finished = timer.elapsed(); });
    watcher.setFuture(future);
    EXPECT_TRUE(waitUntil([&] { return finished >= 0; })) << "the future never finished";
    return {future, finished};
}

// Demo waits run at a tenth of their length: a whole scan takes about 0.3 s.
inline constexpr double demoScale = 0.1;
inline const std::filesystem::path demoHome = "/Users/maren";
inline const Wrenbase::Date demoLaunch{std::chrono::seconds(1'800'000'000)};

// A demo engine over a made-up home, with short waits and a clock the test sets.
struct DemoFixture {
    Wrenbase::Date clock = demoLaunch;
    Spacewren::DemoEngine engine{demoHome, demoScale, [this] { return clock; }};
};

} // namespace TestSupport
