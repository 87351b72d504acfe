#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Wrenbase {

enum class RebuildCost {
    automatic,       // the system or the owning application rebuilds it by itself
    redownload,      // it comes back by downloading again
    slowerNextBuild, // the next build is slower
    irreversible,    // it is gone for good
    recreatable,     // it can be recreated, but only by hand
};

std::string_view toRaw(RebuildCost cost);
std::optional<RebuildCost> rebuildCostFromRaw(std::string_view raw);

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::RebuildCost> {
    std::size_t operator()(Wrenbase::RebuildCost cost) const noexcept {
        return std::hash<std::string_view>{}(Wrenbase::toRaw(cost));
    }
};
