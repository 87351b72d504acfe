#pragma once

#include "Wrenbase/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace WrenbaseDirect {

// One installed simulator runtime.
struct SimulatorRuntime {
    std::string identifier; // as the tool gives it; the argument of runtime deletion
    std::string name;       // platform word and version joined by one space ("iOS 17.2")
    std::int64_t bytes = 0; // as the tool reports it; 0 when absent
    std::optional<Wrenbase::Date> lastUsed = std::nullopt;
    bool deletable = false; // the tool allows deleting it; false when the tool does not say

    const std::string& id() const { return identifier; }

    bool operator==(const SimulatorRuntime&) const = default;
};

} // namespace WrenbaseDirect

template <> struct std::hash<WrenbaseDirect::SimulatorRuntime> {
    std::size_t operator()(const WrenbaseDirect::SimulatorRuntime& runtime) const noexcept;
};
