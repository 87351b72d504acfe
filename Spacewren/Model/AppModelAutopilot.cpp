/*
 * Decides when an unattended cleanup is due, finds files that have lain unchanged long enough, and
 * removes them in safe mode. A run begins with a scan and a pending mark; runAutopilot later works
 * on the candidates the model holds. Choosing takes two steps: a filter on the model's own list,
 * then an idle test in the thread pool whose answer returns through watchFuture. The scanning and
 * working flags keep a run from starting over other work, and the run's time goes into the
 * settings, where the next due check reads it.
 */
#include "Spacewren/Model/AppModel.h"

#include "Platform/ClockDate.h"
#include "Spacewren/Services/WatchFuture.h"
#include "Spacewren/Services/WorkPool.h"
#include "Wrenbase/Removal/RemovalChoice.h"
#include "Wrenbase/SaturatingSum.h"

#include "Wrenbase/Scan/IdleCheck.h"

#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace Spacewren {

namespace {

// How many items the idle test of one candidate's tree may visit before it counts as not idle.
constexpr std::int64_t idleVisitLimit = 200'000;

// Settings hold hours as any number: whole seconds held far beyond the clock's range, and dates through the
// clock's checked helpers, so that nothing stored can overflow.
double hours(double value) {
    // The limit fits well inside the 64-bit integer that before() casts to. 1.5 hours gives 5400
    // seconds; 0.0001 hours gives 0.36, cut to 0. NaN passes through both calls unchanged, so the
    // callers have to cope with it.
    constexpr double beyond = 1e11;
    return std::trunc(std::clamp(value * 3600.0, -beyond, beyond));
}

Wrenbase::Date before(Wrenbase::Date date, double seconds) {
    // Casting NaN to an integer is undefined, so the date comes back as it was.
    if (std::isnan(seconds)) {
        return date;
    }
    Platform::ClockSeconds parts = Platform::clockSeconds(date);
    return Platform::clockDate(parts.seconds - static_cast<std::int64_t>(seconds), parts.nanoseconds);
}

} // namespace

// Low space overrides the schedule: under the limit a run is due once more than an hour has
// passed, whatever the chosen interval. With a limit of 10 GB and 8 GB free, a run 50 minutes ago
// gives false and one 61 minutes ago gives true.
bool AppModel::autopilotIsDue() {
    if (!settings_.autopilotEnabled() || isScanning_ || isWorking_) {
        return false;
    }
    const std::int64_t free = engine_.availableCapacity();
    const std::optional<Wrenbase::Date>& lastRun = settings_.autopilotLastRun();
    // Without a last run every age counts as passed, so the first run is due at once.
    const auto olderThan = [&](double age) {
        return !lastRun || Platform::secondsBetween(*lastRun, now()) > age;
    };
    // A capacity of zero or less skips the low-space test and leaves the decision to the schedule.
    if (free > 0) {
        const auto threshold = static_cast<std::int64_t>(settings_.autopilotLowSpaceGB() * 1'000'000'000.0);
        if (free < threshold) {
            return olderThan(3600);
        }
    }
    // Written as a negated comparison so that NaN, like zero and negative intervals, means no
    // schedule.
    if (!(settings_.autopilotEveryHours() > 0)) {
        return false;
    }
    return olderThan(hours(settings_.autopilotEveryHours()));
}

void AppModel::startAutopilot() {
    if (!settings_.autopilotEnabled() || isScanning_ || isWorking_) {
        return;
    }
    startScan();
    setPendingAutopilot(true);
}

void AppModel::runAutopilot() {
    if (!settings_.autopilotEnabled() || isScanning_ || isWorking_) {
        setPendingAutopilot(false);
        return;
    }
    setIsWorking(true);
    setIsAutopilotRunning(true);
    setStatus(ScanStatus::makeBusy(tr("Autopilot"), tr("Looking for idle files")));

    // The run ends idle however the removal went: a removal refused before it began leaves the status alone.
    const auto finish = [this] {
        if (!isScanning_ && !isWorking_) {
            setStatus(ScanStatus::idle());
        }
        setIsAutopilotRunning(false);
    };

    watchFuture(this, autopilotCandidates(), [this, finish](const QFuture<CandidateList>& selected) {
        const CandidateList list = selected.resultCount() > 0 ? selected.result() : CandidateList{};
        // The flag held during the search is let go first, because removeCandidates takes up work
        // itself through beginWork.
        setIsWorking(false);
        if (list.empty()) {
            setStatus(ScanStatus::idle());
            setLastNotice(tr("Autopilot found nothing idle to clean."));
            settings_.setAutopilotLastRun(now());
            // Nothing freed by this run: the page pairs the last run's time with this figure.
            settings_.setAutopilotLastFreed(0);
            finish();
            return;
        }
        // Safe mode is passed explicitly, so the user's own cleaning mode has no say here, and no
        // report is shown. The freed figure covers only what was deleted for good: 2 GB deleted
        // and 3 GB moved to the Trash is stored as 2 GB.
        watchFuture(this, removeCandidates(list, tr("Autopilot"), CleaningMode::safe, false, false),
                    [this, finish](const QFuture<RemovalOutcome>& removal) {
                        const std::int64_t freed = removal.resultCount() > 0 ? removal.result().freed : 0;
                        // The time is stored even when the removal brought no result, so the next
                        // run waits its full interval.
                        settings_.setAutopilotLastRun(now());
                        settings_.setAutopilotLastFreed(freed);
                        settings_.setAutopilotTotalFreed(
                            Wrenbase::addSaturating(settings_.autopilotTotalFreed(), freed));
                        finish();
                    });
    });
}

QFuture<CandidateList> AppModel::autopilotCandidates() {
    std::set<Wrenbase::CleanupKind> allowed = kinds(AppSection::junk);
    if (settings_.autopilotDeveloper()) {
        allowed.insert(Wrenbase::CleanupKind::developerJunk);
    }
    CandidateList eligible;
    for (const auto& candidate : candidates_) {
        if (Wrenbase::RemovalChoice::autopilotTakes(candidate, allowed)) {
            eligible.push_back(candidate);
        }
    }
    const Wrenbase::Date since = before(now(), hours(settings_.autopilotIdleHours()));
    // The task gets its own copies of the list and the date, so it reads no model state from the
    // pool's thread.
    return QtConcurrent::run(&taskPool(), inBackground([eligible = std::move(eligible), since] {
        CandidateList idle;
        for (const auto& candidate : eligible) {
            // A known newest change settles the question without touching the disk; otherwise the
            // tree is walked, up to the visit limit. With 48 idle hours, a change exactly 48 hours
            // old still counts as idle.
            const bool isIdle =
                candidate.newestChange
                    ? *candidate.newestChange <= since
                    : Wrenbase::IdleCheck::isIdle(candidate.url, since, idleVisitLimit, {}, true);
            if (isIdle) {
                idle.push_back(candidate);
            }
        }
        return idle;
    }));
}

} // namespace Spacewren
