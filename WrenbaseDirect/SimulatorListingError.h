#pragma once

#include <stdexcept>

namespace WrenbaseDirect {

// The simulator tool is there, but its device or runtime list could not be read. It carries no text for the
// user: the caller words the message.
class SimulatorListingError : public std::runtime_error {
  public:
    SimulatorListingError();
};

} // namespace WrenbaseDirect
