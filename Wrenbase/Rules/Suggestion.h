#pragma once

#include "Wrenbase/Scan/CleanupKind.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Wrenbase {

// The one-line recommendation that heads the overview page.
struct Suggestion {
    CleanupKind kind = CleanupKind::appCaches; // what it is about; decides what the button does
    std::int64_t bytes = 0;                    // the space concerned
    std::string message;
    std::optional<std::string> actionTitle; // absent when there is nothing to do

    bool operator==(const Suggestion&) const = default;
};

} // namespace Wrenbase
