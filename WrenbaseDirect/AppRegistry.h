#pragma once

#include <functional>
#include <set>
#include <string>

namespace WrenbaseDirect {

// What the uninstaller asks the system: which applications run now, and whether it knows an application by a
// bundle identifier. Both functions may be called from any thread.
struct AppRegistry {
    // Bundle identifiers of the running applications, as the system reports them.
    std::function<std::set<std::string>()> runningBundleIDs;
    // Whether the system knows at least one application with this bundle identifier.
    std::function<bool(const std::string&)> isRegistered;

    // Running applications from the workspace; an identifier is registered when a desktop entry of that name
    // is installed.
    static AppRegistry live();
    // Nothing runs and nothing is registered.
    static AppRegistry inert();
};

} // namespace WrenbaseDirect
