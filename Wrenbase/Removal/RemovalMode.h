#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace Wrenbase {

// Where removed items go. The raw value is also the mode written to the deletion log.
enum class RemovalMode {
    trash,   // "trash": to the Trash
    delete_, // "delete": deleted for good at once
};

std::string_view toRaw(RemovalMode mode);
std::optional<RemovalMode> removalModeFromRaw(std::string_view raw);

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::RemovalMode> {
    std::size_t operator()(Wrenbase::RemovalMode mode) const noexcept {
        return std::hash<std::string_view>{}(Wrenbase::toRaw(mode));
    }
};
