#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

#include <functional>

namespace Spacewren::Gallery {

// Runs the event loop until `done` holds (at most 20 s), then lets the last changes lay out.
inline void settleUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(20'000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The first page of type `Page` inside a gallery view.
template <typename Page> Page& pageIn(QWidget& view) {
    return *view.findChild<Page*>();
}

} // namespace Spacewren::Gallery
