#pragma once

#include "Wrenbase/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace WrenbaseDirect {

// One simulator device.
struct SimulatorDevice {
    std::string udid;
    std::string name;
    std::string runtime;     // display name of its runtime: platform word, a space, version ("iOS 17.2")
    bool isBooted = false;   // the tool reports the state exactly "Booted"
    bool isAvailable = true; // the tool's availability flag; true when the tool gives none
    std::optional<Wrenbase::Date> lastUsed = std::nullopt; // last use, else last boot
    std::int64_t bytes = 0; // size of the device's data as the tool reports it; 0 when absent
    // Name of the device it is paired with (a watch and its phone).
    std::optional<std::string> pairedWith = std::nullopt;

    const std::string& id() const { return udid; }

    bool operator==(const SimulatorDevice&) const = default;
};

} // namespace WrenbaseDirect

template <> struct std::hash<WrenbaseDirect::SimulatorDevice> {
    std::size_t operator()(const WrenbaseDirect::SimulatorDevice& device) const noexcept;
};
