#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace Spacewren {

// How a removal treats what it removes: in `safe` only app caches, logs and developer junk are deleted at
// once and everything else goes to the Trash; in `full` everything is deleted at once after one confirmation.
enum class CleaningMode {
    safe,
    full,
};

inline constexpr std::array<CleaningMode, 2> allCleaningModes = {CleaningMode::safe, CleaningMode::full};

std::string_view toRaw(CleaningMode mode);
std::optional<CleaningMode> cleaningModeFromRaw(std::string_view raw);

} // namespace Spacewren

template <> struct std::hash<Spacewren::CleaningMode> {
    std::size_t operator()(Spacewren::CleaningMode mode) const noexcept {
        return std::hash<int>{}(static_cast<int>(mode));
    }
};
