/*
 * Gives the exception a fixed what() text without further details.
 */
#include "WrenbaseDirect/SimulatorListingError.h"

namespace WrenbaseDirect {

SimulatorListingError::SimulatorListingError() : std::runtime_error("simulator listing unreadable") {}

} // namespace WrenbaseDirect
