#pragma once

#include "Wrenbase/Date.h"
#include "WrenbaseDirect/SimulatorDevice.h"
#include "WrenbaseDirect/SimulatorRuntime.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace WrenbaseDirect {

// Front end to the simulator control tool. Reading operations never fail: a missing, failing or unreadable
// tool gives an empty result. Only the deletions report failure, with SimulatorError. Every operation blocks
// its caller while the tools run; callers run them off the main thread.
struct Simulators {
    // The developer-directory query and the tool runner; tests point them at fakes.
    std::string xcodeSelect = "/usr/bin/xcode-select";
    std::string xcrun = "/usr/bin/xcrun";

    // Whether the selected developer folder holds the simulator tool.
    bool isAvailable() const;
    // Every device of every runtime with its pairing, largest data first.
    std::vector<SimulatorDevice> devices() const;
    // The installed runtimes, largest first.
    std::vector<SimulatorRuntime> runtimes() const;
    // The same lists, absent when the tool is there but its list cannot be read: an empty list then would
    // read as "everything is gone". Empty without the tool.
    std::optional<std::vector<SimulatorDevice>> listedDevices() const;
    std::optional<std::vector<SimulatorRuntime>> listedRuntimes() const;
    // Deletes each device in turn; throws SimulatorError with those the tool refused.
    void deleteDevices(const std::vector<std::string>& udids) const;
    // Deletes one runtime; throws SimulatorError (with no identifiers) when the tool refuses.
    void deleteRuntime(const std::string& identifier) const;
    // Shuts every simulator down; the outcome is not checked.
    void shutdownAll() const;
    // The simulator SDK versions of the selected Xcode, as "iOS 18.4".
    std::set<std::string> currentSDKVersions() const;

    // The device list document, all or nothing; absent when it does not decode.
    static std::optional<std::vector<SimulatorDevice>> decodeDevices(const std::string& data);
    // The pair list as a map from each member's udid to the other member's name; empty when it does not
    // decode.
    static std::map<std::string, std::string> pairedNames(const std::string& data);
    // The runtime list document, all or nothing; absent when it does not decode.
    static std::optional<std::vector<SimulatorRuntime>> decodeRuntimes(const std::string& data);
};

// "iOS", "watchOS", "tvOS" or "visionOS" for a platform identifier; absent for anything else.
std::optional<std::string> platformName(const std::string& platformIdentifier);
// An internet date-time ("2024-05-01T10:20:30Z", "…+02:00"); absent for fractional seconds, a date alone or
// anything else.
std::optional<Wrenbase::Date> parseISODate(const std::optional<std::string>& text);
// "iOS 17.2" for a runtime key ending in "iOS-17-2"; "xrOS" is shown as "visionOS".
std::string runtimeDisplayName(const std::string& key);

} // namespace WrenbaseDirect
