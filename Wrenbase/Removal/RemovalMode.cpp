/*
 * Turns a mode into its raw text and back, matching against toRaw's own spellings.
 */
#include "Wrenbase/Removal/RemovalMode.h"

namespace Wrenbase {

std::string_view toRaw(RemovalMode mode) {
    switch (mode) {
    case RemovalMode::trash:
        return "trash";
    case RemovalMode::delete_:
        return "delete";
    }
    return {};
}

std::optional<RemovalMode> removalModeFromRaw(std::string_view raw) {
    // A mode left off this list would parse as nullopt.
    for (RemovalMode mode : {RemovalMode::trash, RemovalMode::delete_}) {
        if (toRaw(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

} // namespace Wrenbase
