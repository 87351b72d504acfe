#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

namespace Spacewren {

// Tells when the computer has woken from sleep.
class WakeSource : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // logind's sleep signal when the system bus offers it, else the time-jump detector.
    static WakeSource* makeDefault(QObject* parent);

  signals:
    void woke();
};

// logind's PrepareForSleep(false) on the system bus, sent once the system has resumed.
class LogindWakeSource : public WakeSource {
    Q_OBJECT
  public:
    explicit LogindWakeSource(QObject* parent = nullptr);
    // Whether the system bus is there and the signal could be subscribed.
    bool isConnected() const { return connected_; }

  private slots:
    void prepareForSleep(bool start);

  private:
    bool connected_ = false;
};

// Where there is no system bus: the boot clock keeps counting while the machine sleeps and the monotonic
// clock does not, so a sleep shows as a jump between the two.
class TimeJumpWakeSource : public WakeSource {
    Q_OBJECT
  public:
    using Clock = std::function<std::chrono::nanoseconds()>;

    static constexpr std::chrono::seconds checkInterval{15};
    // A gap smaller than this is scheduling noise, not a sleep.
    static constexpr std::chrono::seconds minimumJump{5};

    // Without clocks, CLOCK_BOOTTIME and CLOCK_MONOTONIC are read; `start` false leaves the timer off.
    explicit TimeJumpWakeSource(QObject* parent = nullptr, Clock bootClock = {}, Clock monotonicClock = {},
                                bool start = true);

    // Compares both clocks with the last check; emits `woke` when the boot clock ran ahead by a sleep.
    void check();

  private:
    Clock boot_;
    Clock monotonic_;
    std::chrono::nanoseconds gap_{};
    QTimer* timer_ = nullptr;
};

} // namespace Spacewren
