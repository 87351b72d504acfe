#pragma once

#include <set>
#include <string>

namespace Wrenbase {

// Which processes run right now.
class ProcessNamesProviding {
  public:
    virtual ~ProcessNamesProviding() = default;

    // Names of the running processes; empty when they cannot be read (an answer the guard trusts).
    virtual std::set<std::string> processNames() const = 0;
};

} // namespace Wrenbase
