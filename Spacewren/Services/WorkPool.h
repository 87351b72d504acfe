#pragma once

#include "Platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace Spacewren {

// The threads Qt's global pool keeps for its fills (see `keepGlobalPoolForFills`).
inline constexpr int fillThreads = 2;

// A pool of the application kept in `pool`, made on first use with at least four threads: it goes with the
// application, waiting for what still runs.
inline QThreadPool& applicationPool(QPointer<QThreadPool>& pool) {
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    }
    return *pool;
}

// The threads of the application's own long work: listing and measuring folders, freeing large tables. Not
// Qt's global pool: Qt's raster engine splits a large fill across the global pool and waits for it on the
// main thread, so a listing running there would hold up the next paint until it ended. Made on first use on
// the main thread. Run work here through `inBackground`.
inline QThreadPool& workPool() {
    // Three folder measurings at a time and a listing beside them, whatever the number of cores: on two cores
    // the ideal count would queue the listing behind the measurings.
    static QPointer<QThreadPool> pool;
    return applicationPool(pool);
}

// The threads of the application's other blocking work: the engine's tasks (`DetachedTask`), the scan's walk,
// and the short jobs of the model and the pages. Not Qt's global pool, for the reason the work pool is not:
// a task there holds up every paint with a large fill until it ends. Made on first use on the main thread.
// Run work here through `inBackground` (as `DetachedTask` does): a scan walks on the thread that starts it.
inline QThreadPool& taskPool() {
    // A scan holds a thread for as long as it walks: on two cores the ideal count would queue the rest behind
    // it.
    static QPointer<QThreadPool> pool;
    return applicationPool(pool);
}

// Leaves Qt's global pool to the raster engine's fills, with two threads whatever the number of cores. Qt
// splits every fill of a hundred scanlines or more (a card's rounded rectangle, a large stroke) across the
// pool and waits on the main thread until all parts are done; with a thread per core the first frame waits
// while the threads are made, and every such fill while a crowd of threads wakes, longer than the split saves
// on a window's shapes. Main thread, once the application exists.
inline void keepGlobalPoolForFills() {
    QThreadPool* global = QThreadPool::globalInstance();
    global->setMaxThreadCount(std::min(global->maxThreadCount(), fillThreads));
}

// `work` as a task of one of the application's pools, at background priority: the main thread keeps the cores
// it needs to draw. The thread stays in the background, and so do the threads it starts (the scan's walkers
// among them). Not for Qt's global pool, whose fills the main thread waits for.
template <typename Work> auto inBackground(Work work) {
    return [work = std::move(work)]() mutable {
        Platform::lowerCurrentThreadPriority();
        return work();
    };
}

// Destroys `value` in the work pool. Tearing down a listing of a hundred thousand entries (each path with its
// own buffers) takes longer than a frame; the main thread need not wait for it.
template <typename T> void dropInPool(T&& value) {
    static_assert(!std::is_lvalue_reference_v<T>, "moved in, never copied");
    auto* held = new std::decay_t<T>(std::forward<T>(value));
    workPool().start(inBackground([held] { delete held; }));
}

// Frees a container of at least `many` elements in the work pool, a smaller one here and now.
template <typename Container> void dropInPoolIfLarge(Container&& value, std::size_t many = 1'000) {
    static_assert(!std::is_lvalue_reference_v<Container>, "moved in, never copied");
    if (value.size() >= many) {
        dropInPool(std::move(value));
    } else {
        std::decay_t<Container>().swap(value);
    }
}

} // namespace Spacewren
