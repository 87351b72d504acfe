/*
 * Emits `woke` after the computer resumes, from one of two sources. `makeDefault` tries logind's
 * signal first and falls back to a timer that compares two clocks, so callers need only the common
 * base class.
 */
#include "Spacewren/Desktop/WakeSource.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>

#include <time.h>

namespace Spacewren {

namespace {

std::chrono::nanoseconds readClock(clockid_t clock) {
    timespec value{};
    clock_gettime(clock, &value);
    return std::chrono::seconds(value.tv_sec) + std::chrono::nanoseconds(value.tv_nsec);
}

} // namespace

WakeSource* WakeSource::makeDefault(QObject* parent) {
    auto* logind = new LogindWakeSource(parent);
    if (logind->isConnected()) {
        return logind;
    }
    delete logind;
    return new TimeJumpWakeSource(parent);
}

LogindWakeSource::LogindWakeSource(QObject* parent) : WakeSource(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    // Returning early leaves `connected_` false, which makes `makeDefault` delete this object and
    // use the clocks.
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value()) {
        return;
    }
    connected_ =
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
}

// logind sends the signal twice, with true before sleep and false after it.
void LogindWakeSource::prepareForSleep(bool start) {
    if (!start) {
        emit woke();
    }
}

TimeJumpWakeSource::TimeJumpWakeSource(QObject* parent, Clock bootClock, Clock monotonicClock, bool start)
    : WakeSource(parent), boot_(std::move(bootClock)), monotonic_(std::move(monotonicClock)) {
    if (!boot_) {
        boot_ = [] { return readClock(CLOCK_BOOTTIME); };
    }
    if (!monotonic_) {
        monotonic_ = [] { return readClock(CLOCK_MONOTONIC); };
    }
    // The starting gap is the baseline, so sleeps before this object was made are not reported.
    gap_ = boot_() - monotonic_();
    if (start) {
        timer_ = new QTimer(this);
        timer_->setInterval(checkInterval);
        connect(timer_, &QTimer::timeout, this, &TimeJumpWakeSource::check);
        timer_->start();
    }
}

void TimeJumpWakeSource::check() {
    const std::chrono::nanoseconds gap = boot_() - monotonic_();
    const std::chrono::nanoseconds jump = gap - gap_;
    // Stored on every check, so small drifts never add up. With a gap of 100 s, a 60 s sleep gives
    // 160 s: the jump of 60 s is reported once, and the next check sees 0.
    gap_ = gap;
    if (jump >= minimumJump) {
        emit woke();
    }
}

} // namespace Spacewren
