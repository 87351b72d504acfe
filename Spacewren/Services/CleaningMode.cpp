/*
 * Converts a CleaningMode to its raw text and back. Reading searches allCleaningModes through
 * toRaw, so both directions share one spelling; unknown text gives nullopt.
 */
#include "Spacewren/Services/CleaningMode.h"

namespace Spacewren {

std::string_view toRaw(CleaningMode mode) {
    switch (mode) {
    case CleaningMode::safe:
        return "safe";
    case CleaningMode::full:
        return "full";
    }
    return {};
}

std::optional<CleaningMode> cleaningModeFromRaw(std::string_view raw) {
    for (CleaningMode mode : allCleaningModes) {
        if (toRaw(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

} // namespace Spacewren
