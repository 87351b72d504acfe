/*
 * Converts the build channel to and from its raw text; reading is strict, and an unknown text
 * gives an absent value.
 */
#include "Wrenbase/Scan/Distribution.h"

namespace Wrenbase {

std::string_view toRaw(Distribution distribution) {
    // Any value other than appStore reads "direct".
    return distribution == Distribution::appStore ? "appStore" : "direct";
}

std::optional<Distribution> distributionFromRaw(std::string_view raw) {
    if (raw == "appStore") {
        return Distribution::appStore;
    }
    if (raw == "direct") {
        return Distribution::direct;
    }
    return std::nullopt;
}

} // namespace Wrenbase
