#include "Spacewren/Model/AppModel.h"

#include "Spacewren/Desktop/WakeSource.h"
#include "Spacewren/Services/FirstFrame.h"

#include <QPointer>
#include <QTimer>

namespace Spacewren {

namespace {

// Gigabytes of a setting as whole bytes, the fraction dropped.
std::int64_t gigabytes(double value) {
    return static_cast<std::int64_t>(value * 1'000'000'000.0);
}

} // namespace

void AppModel::startMonitors() {
    if (monitor_) {
        return;
    }
    // Both live as the model's children: they go with it and nothing else stops them.
    auto* timer = new QTimer(this);
    timer->setInterval(monitorPeriod);
    timer->setTimerType(Qt::VeryCoarseTimer);
    connect(timer, &QTimer::timeout, this, &AppModel::monitorCheck);
    timer->start();
    monitor_ = timer;
    emit monitorChanged();

    // logind's wake signal needs the system bus, and connecting to it waits for the bus: a window being shown
    // is on the screen first.
    FirstFrame::whenDrawn([model = QPointer<AppModel>(this)] {
        if (model) {
            model->startWakeWatch();
        }
    });
}

void AppModel::startWakeWatch() {
    WakeSource* wake = hooks_.makeWakeSource ? hooks_.makeWakeSource(this) : WakeSource::makeDefault(this);
    if (wake != nullptr) {
        connect(wake, &WakeSource::woke, this, &AppModel::wakeCheck);
    }
    wakeMonitor_ = wake;
    emit wakeMonitorChanged();
}

void AppModel::monitorCheck() {
    if (isScanning_ || isWorking_) {
        return;
    }
    setVolume(engine_.volumeUsage());
    evaluateSpace();
    if (autopilotIsDue()) {
        startAutopilot();
    } else {
        scheduleTrashPurge();
    }
}

void AppModel::wakeCheck() {
    if (isScanning_ || isWorking_) {
        return;
    }
    setVolume(engine_.volumeUsage());
    evaluateSpace();
}

void AppModel::evaluateSpace() {
    if (volume_.totalBytes <= 0) {
        return;
    }
    notifier_.checkLowSpace(volume_.availableBytes, gigabytes(settings_.lowSpaceGB()));
    Wrenbase::FillRateMonitor rate = fillRate_;
    rate.record(volume_.availableBytes, now());
    setFillRate(rate);
    if (settings_.fillRateAlertGB() > 0) {
        const std::int64_t threshold = gigabytes(settings_.fillRateAlertGB());
        const std::optional<std::int64_t> perHour = fillRate_.bytesPerHour();
        if (threshold >= 1 && perHour && *perHour >= threshold) {
            notifier_.alertFillRate(*perHour);
        }
    }
}

} // namespace Spacewren
