/*
 * Builds the exception with a fixed text and takes over the identifier list.
 */
#include "WrenbaseDirect/SimulatorError.h"

namespace WrenbaseDirect {

SimulatorError::SimulatorError(std::vector<std::string> refused)
    : std::runtime_error("simulator deletion refused"), refused(std::move(refused)) {}

} // namespace WrenbaseDirect
