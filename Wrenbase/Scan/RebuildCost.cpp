/*
 * Converts rebuild costs to text and back; the way back compares against toRaw, so the spellings
 * exist in one place.
 */
#include "Wrenbase/Scan/RebuildCost.h"

namespace Wrenbase {

std::string_view toRaw(RebuildCost cost) {
    switch (cost) {
    case RebuildCost::automatic:
        return "automatic";
    case RebuildCost::redownload:
        return "redownload";
    case RebuildCost::slowerNextBuild:
        return "slowerNextBuild";
    case RebuildCost::irreversible:
        return "irreversible";
    case RebuildCost::recreatable:
        return "recreatable";
    }
    return {};
}

std::optional<RebuildCost> rebuildCostFromRaw(std::string_view raw) {
    // A new enumerator must be listed here as well, or its text is not recognised although toRaw
    // produces it.
    for (RebuildCost cost : {RebuildCost::automatic, RebuildCost::redownload, RebuildCost::slowerNextBuild,
                             RebuildCost::irreversible, RebuildCost::recreatable}) {
        if (toRaw(cost) == raw) {
            return cost;
        }
    }
    return std::nullopt;
}

} // namespace Wrenbase
