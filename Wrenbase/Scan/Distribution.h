#pragma once

#include <optional>
#include <string_view>

namespace Wrenbase {

// The build channel; it decides which sections the application offers.
enum class Distribution {
    appStore,
    direct,
};

std::string_view toRaw(Distribution distribution);
std::optional<Distribution> distributionFromRaw(std::string_view raw);

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::Distribution> {
    std::size_t operator()(Wrenbase::Distribution value) const noexcept {
        return std::hash<int>{}(static_cast<int>(value));
    }
};
