#pragma once

#include "Spacewren/Desktop/NotificationCenter.h"

#include "Wrenbase/Date.h"
#include "Wrenbase/Locale.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Spacewren {

// Decides when the two user notifications are due and posts them: "low-space" once per fall below the
// threshold (armed again only when free space climbs more than 2 GB above it), "fill-rate" at most once
// every three hours. Nothing is persisted: after a relaunch it is armed and has no last fill-rate alert.
// Lives on the main thread.
class LowSpaceNotifier {
  public:
    using Clock = std::function<Wrenbase::Date()>;

    static constexpr std::int64_t rearmMargin = 2'000'000'000;
    static constexpr std::chrono::seconds fillAlertSpacing{10'800};

    explicit LowSpaceNotifier(
        std::shared_ptr<NotificationCenter> center,
        Clock now = [] { return std::chrono::system_clock::now(); },
        Wrenbase::Locale locale = Wrenbase::Locale::current());

    // After each free-space reading; both are byte counts. A reading of 0 or less is not usable.
    void checkLowSpace(std::int64_t available, std::int64_t threshold);
    void alertFillRate(std::int64_t bytesPerHour);

    bool armed() const { return armed_; }
    const std::optional<Wrenbase::Date>& lastFillAlert() const { return lastFillAlert_; }

  private:
    std::shared_ptr<NotificationCenter> center_;
    Clock now_;
    Wrenbase::Locale locale_;
    bool armed_ = true;
    std::optional<Wrenbase::Date> lastFillAlert_;
};

} // namespace Spacewren
