#include "Spacewren/Shell/StartupJob.h"

namespace Spacewren {

StartupJob::StartupJob(QThreadPool& pool, std::function<void()> work)
    : pool_(pool), job_(QRunnable::create([this, work = std::move(work)] {
          work();
          done_.release();
      })) {
    // Owned here, not by the pool: the pool may still hold it when this goes.
    job_->setAutoDelete(false);
    pool_.start(job_.get());
}

StartupJob::~StartupJob() {
    if (!pool_.tryTake(job_.get())) {
        done_.acquire();
    }
}

} // namespace Spacewren
