#pragma once

#include "Wrenbase/Removal/ProcessNamesProviding.h"

#include <optional>
#include <set>
#include <string>

namespace Wrenbase {

// A process-name source that can tell an unreadable process list from an empty one.
class CheckedProcessNamesProviding : public ProcessNamesProviding {
  public:
    // Names of the running processes, or absent when the process list could not be read.
    virtual std::optional<std::set<std::string>> checkedProcessNames() const = 0;

    // The checked names, or the empty set when they are absent.
    std::set<std::string> processNames() const override {
        return checkedProcessNames().value_or(std::set<std::string>{});
    }
};

} // namespace Wrenbase
