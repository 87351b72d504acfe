#pragma once

#include "Spacewren/Services/WorkPool.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace Spacewren {

// Blocking work handed to the task pool, its value (or exception) delivered on the main thread.
namespace DetachedTask {

// Queue priorities of the pool: work the user waits for goes first, searches in the background last.
inline constexpr int userInitiated = 1;
inline constexpr int noPriority = 0;
inline constexpr int utility = -1;

// Runs `work(token)` in the task pool (`taskPool`) and returns a future that finishes on the main thread with
// its value or its exception. Cancelling the future stops `token`; a cancelled future carries no value.
template <typename Work> auto runStoppable(Work work, int priority = noPriority) {
    using T = std::invoke_result_t<Work&, std::stop_token>;
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    auto promise = std::make_shared<QPromise<T>>();
    auto stop = std::make_shared<std::stop_source>();
    promise->start();
    QFuture<T> future = promise->future();

    // The watcher lives on the main thread and only forwards a cancellation to the work.
    auto* watcher = new QFutureWatcher<T>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::canceled, [stop] { stop->request_stop(); });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(future);

    taskPool().start(inBackground([promise, stop, work = std::move(work)]() mutable {
                         auto value = std::make_shared<std::optional<Value>>();
                         std::exception_ptr error;
                         try {
                             if constexpr (std::is_void_v<T>) {
                                 work(stop->get_token());
                                 value->emplace(true);
                             } else {
                                 value->emplace(work(stop->get_token()));
                             }
                         } catch (...) {
                             error = std::current_exception();
                         }
                         QCoreApplication* application = QCoreApplication::instance();
                         if (application == nullptr) {
                             return;
                         }
                         QMetaObject::invokeMethod(
                             application,
                             [promise, value, error] {
                                 if (error) {
                                     promise->setException(error);
                                 } else if constexpr (!std::is_void_v<T>) {
                                     promise->addResult(std::move(**value));
                                 }
                                 promise->finish();
                             },
                             Qt::QueuedConnection);
                     }),
                     priority);
    return future;
}

// As runStoppable, for work that is not stopped from outside.
template <typename Work> auto run(Work work, int priority = noPriority) {
    return runStoppable([work = std::move(work)](std::stop_token) mutable { return work(); }, priority);
}

} // namespace DetachedTask

} // namespace Spacewren
