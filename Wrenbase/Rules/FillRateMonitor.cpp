#include "Wrenbase/Rules/FillRateMonitor.h"

#include <cmath>

namespace Wrenbase {

namespace {

constexpr std::int64_t riseLimit = 1'000'000'000;
constexpr double minimumSpan = 600;

// Seconds from `from` to `to`, exact to the nanosecond for any realistic span.
double secondsBetween(Date from, Date to) {
    std::int64_t nanoseconds = 0;
    if (__builtin_sub_overflow(to.time_since_epoch().count(), from.time_since_epoch().count(),
                               &nanoseconds)) {
        return (static_cast<double>(to.time_since_epoch().count()) -
                static_cast<double>(from.time_since_epoch().count())) /
               1e9;
    }
    return static_cast<double>(nanoseconds) / 1e9;
}

} // namespace

FillRateMonitor::FillRateMonitor(double window) : window(std::isnan(window) || window < 0 ? 0 : window) {}

void FillRateMonitor::record(std::int64_t freeBytes, Date date) {
    if (!samples.empty() && date < samples.back().date) {
        return;
    }
    samples.push_back(Sample{date, freeBytes});

    // Keep what lies within the window behind the new reading; a reading exactly at its edge stays.
    std::erase_if(samples, [&](const Sample& sample) { return secondsBetween(sample.date, date) > window; });

    if (samples.size() >= 2) {
        std::int64_t previous = samples[samples.size() - 2].freeBytes;
        std::int64_t rise = 0;
        if (!__builtin_sub_overflow(freeBytes, previous, &rise) && rise > riseLimit) {
            samples = {samples.back()};
        }
    }
}

std::optional<std::int64_t> FillRateMonitor::bytesPerHour() const {
    if (samples.empty()) {
        return std::nullopt;
    }
    double span = secondsBetween(samples.front().date, samples.back().date);
    if (span < minimumSpan) {
        return std::nullopt;
    }
    double rate = std::round(
        (static_cast<double>(samples.front().freeBytes) - static_cast<double>(samples.back().freeBytes)) *
        3600 / span);
    // 2^63 itself does not fit; such a rate cannot be given as a count.
    constexpr double limit = 9223372036854775808.0;
    if (!(rate >= -limit && rate < limit)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rate);
}

bool FillRateMonitor::isFillingFaster(std::int64_t threshold) const {
    if (threshold <= 0) {
        return false;
    }
    std::optional<std::int64_t> rate = bytesPerHour();
    return rate && *rate >= threshold;
}

} // namespace Wrenbase
