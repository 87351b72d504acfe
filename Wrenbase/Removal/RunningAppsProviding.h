#pragma once

#include <set>
#include <string>

namespace Wrenbase {

// Which applications run in the user's login right now.
class RunningAppsProviding {
  public:
    virtual ~RunningAppsProviding() = default;

    // Bundle identifiers as the system reports them (letter case unchanged); empty means none.
    virtual std::set<std::string> runningBundleIDs() const = 0;
};

} // namespace Wrenbase
