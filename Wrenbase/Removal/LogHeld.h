#pragma once

#include <stdexcept>
#include <string>

namespace Wrenbase {

// A log file whose lock another program kept for longer than a writer waits: nothing was written. The text
// is the user's ("the deletion log is held by another program").
struct LogHeld : std::runtime_error {
    explicit LogHeld(const std::string& name) : std::runtime_error(name + " is held by another program") {}
};

} // namespace Wrenbase
