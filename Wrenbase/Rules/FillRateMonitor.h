#pragma once

#include "Wrenbase/Date.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Wrenbase {

// A short history of free-space readings turned into a fill rate. A plain value: the caller supplies every
// date.
struct FillRateMonitor {
    struct Sample {
        Date date;
        std::int64_t freeBytes = 0;

        bool operator==(const Sample&) const = default;
    };

    std::vector<Sample> samples; // oldest first; dates never decrease
    double window = 0;           // seconds kept behind the newest reading; never negative

    // A negative or NaN window counts as 0.
    explicit FillRateMonitor(double window);

    // Adds a reading. One dated before the last reading is ignored; readings older than the window are
    // dropped; a jump in free space of more than 1 GB (space was freed) starts the history afresh.
    void record(std::int64_t freeBytes, Date date);

    // Bytes of free space lost per hour (negative when it grows); absent with less than 600 s of history.
    std::optional<std::int64_t> bytesPerHour() const;

    // True when the threshold is positive and the rate is at least the threshold.
    bool isFillingFaster(std::int64_t threshold) const;

    bool operator==(const FillRateMonitor&) const = default;
};

} // namespace Wrenbase
