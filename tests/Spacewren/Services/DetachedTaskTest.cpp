#include "Spacewren/Services/DetachedTask.h"
#include "Spacewren/Services/WorkPool.h"

#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <utility>

using namespace Spacewren;

// Qt's raster engine waits on the main thread for the fills it hands to its global pool: the engine's
// blocking work runs elsewhere, so a long task never holds up a paint.
TEST(DetachedTask, WorkRunsInTheTaskPoolNotInQtsGlobalPool) {
    QFuture<std::pair<bool, bool>> where = DetachedTask::run([] {
        const QThread* here = QThread::currentThread();
        return std::pair{QThreadPool::globalInstance()->contains(here), taskPool().contains(here)};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return where.isFinished(); }, 60'000));
    EXPECT_FALSE(where.result().first);
    EXPECT_TRUE(where.result().second);
}
