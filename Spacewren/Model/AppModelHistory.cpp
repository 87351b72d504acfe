#include "Spacewren/Model/AppModel.h"

#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Services/WatchFuture.h"
#include "Spacewren/Services/WorkPool.h"

#include "Wrenbase/Removal/Calendar.h"
#include "Wrenbase/Removal/FreedTotal.h"
#include "Wrenbase/Removal/PutBack.h"

#include <QtConcurrent>

namespace Spacewren {

namespace {

// Touches the file system once per shown entry: runs in the thread pool.

AppModel::FreedStatistics freedStatistics(Wrenbase::FreedTotal total, const DeletionLogEntries& recent,
                                          const DeletionLogEntries& all, Wrenbase::Date now, bool demo) {
    AppModel::FreedStatistics statistics;
    total.add(all);
    statistics.total = std::move(total);
    // What lies in the Trash can be put back, as the Trash page offers it: a taken place is said when the
    // user tries, and the offer stays for when it is free again. The demo's Trash exists only in its log: an
    // item it moved there can go back while it lies there.
    const std::vector<bool> inDemoTrash = demo ? DemoEngine::stillInTrash(recent) : std::vector<bool>{};
    for (std::size_t i = 0; i < recent.size(); ++i) {
        const auto& entry = recent[i];
        const bool restorable = demo ? inDemoTrash[i] && entry.status == Wrenbase::LogStatus::trashed
                                     : Wrenbase::PutBack::liesInTrash(entry);
        if (restorable) {
            statistics.restorable.insert(entry);
        }
    }
    statistics.weeks =
        Wrenbase::FreedSpace::weeklyTotals(all, AppModel::historyWeeks, now, Wrenbase::Calendar::current());
    return statistics;
}

} // namespace

void AppModel::applyHistory(qint64 generation, const Wrenbase::FreedTotal& oldTotal,
                            const DeletionLogEntries& recent, const FreedStatistics& statistics) {
    if (generation != historyGeneration_) {
        return;
    }
    setHistory(recent);
    setRestorable(statistics.restorable);
    setWeeklyFreed(statistics.weeks);
    // The total first: the report that learns of its milestone shows the total that crossed it.
    if (settings_.freedTotal() != statistics.total) {
        settings_.setFreedTotal(statistics.total);
    }
    if (oldTotal.countedThrough && cleanupSummary_ && !cleanupSummary_->milestone) {
        if (auto milestone = Wrenbase::FreedSpace::milestoneCrossed(oldTotal.bytes, statistics.total.bytes)) {
            auto summary = *cleanupSummary_;
            summary.milestone = milestone;
            setCleanupSummary(summary);
        }
    }
}

void AppModel::reloadHistory() {
    setHistoryGeneration(historyGeneration_ + 1);
    const qint64 generation = historyGeneration_;
    const auto limit = static_cast<int>(historyLimit_);
    const Wrenbase::FreedTotal oldTotal = settings_.freedTotal();

    // Continuations go through watchers owned by the model, so nothing runs once it is gone.
    watchFuture(
        this, engine_.history(limit), [this, generation, oldTotal](const QFuture<DeletionLogEntries>& first) {
            DeletionLogEntries recent = first.resultCount() > 0 ? first.result() : DeletionLogEntries{};
            watchFuture(
                this, engine_.history(fullHistoryLimit),
                [this, generation, oldTotal, recent](const QFuture<DeletionLogEntries>& second) {
                    DeletionLogEntries all =
                        second.resultCount() > 0 ? second.result() : DeletionLogEntries{};
                    watchFuture(
                        this,
                        QtConcurrent::run(&taskPool(), inBackground([oldTotal, recent, all = std::move(all),
                                                                     at = now(), demo = isDemo_] {
                            return freedStatistics(oldTotal, recent, all, at, demo);
                        })),
                        [this, generation, oldTotal, recent](const QFuture<FreedStatistics>& done) {
                            applyHistory(generation, oldTotal, recent, done.result());
                        });
                });
        });
}

} // namespace Spacewren
