#pragma once

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace Spacewren {

// A job of the start-up, run in `pool` beside it, that never outlives its owner: when the owner goes, a job
// that has not started is taken back and never runs, and one that runs is waited for. The font job reads the
// application object's font database, so its owner is made after that object and goes before it, however
// early the start-up stops (a launch that hands over stops at once).
class StartupJob {
  public:
    StartupJob(QThreadPool& pool, std::function<void()> work);
    ~StartupJob();
    StartupJob(const StartupJob&) = delete;
    StartupJob& operator=(const StartupJob&) = delete;

  private:
    QThreadPool& pool_;
    QSemaphore done_;
    std::unique_ptr<QRunnable> job_;
};

} // namespace Spacewren
