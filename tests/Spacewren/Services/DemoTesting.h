#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace TestSupport {

// Runs the event loop until `done` holds; false when that takes longer than `timeoutMs`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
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

} // namespace TestSupport
