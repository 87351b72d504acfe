#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace WrenbaseDirect {

// A simulator deletion the tool refused. It carries no text for the user: the caller words the message.
class SimulatorError : public std::runtime_error {
  public:
    explicit SimulatorError(std::vector<std::string> refused = {});

    // The device identifiers whose deletion failed, in the order given; empty when a runtime's deletion
    // failed.
    std::vector<std::string> refused;

    bool operator==(const SimulatorError& other) const { return refused == other.refused; }
};

} // namespace WrenbaseDirect
