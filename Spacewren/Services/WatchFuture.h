#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <utility>

namespace Spacewren {

// Calls `onFinished(future)` on `owner`'s thread once `future` has finished (also when it was cancelled).
// Nothing is called once `owner` is gone: the watcher is its child and goes with it.
template <typename T, typename Function>
void watchFuture(QObject* owner, const QFuture<T>& future, Function onFinished) {
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, onFinished = std::move(onFinished)]() mutable {
                         watcher->deleteLater();
                         onFinished(watcher->future());
                     });
    watcher->setFuture(future);
}

} // namespace Spacewren
