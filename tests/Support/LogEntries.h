#pragma once

#include "Wrenbase/Removal/DeletionLogEntry.h"

#include <cstdint>
#include <optional>

// A deletion-log entry of one item of `bytes`, for tests of the totals read from the log.
inline Wrenbase::DeletionLogEntry logEntry(Wrenbase::Date date, const Wrenbase::LogMode& mode,
                                           const Wrenbase::LogStatus& status, std::int64_t bytes) {
    return Wrenbase::DeletionLogEntry{date, mode, bytes, status, "/x", std::nullopt, std::nullopt};
}
