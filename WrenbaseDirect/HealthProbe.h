#pragma once

#include "Wrenbase/Date.h"
#include "WrenbaseDirect/HealthReport.h"

#include <optional>
#include <string>

namespace WrenbaseDirect {

// The startup disk's SMART status and the latest Time Machine backup, through the disk utility, the Time
// Machine utility and its preferences file. Blocks while the tools run; never fails.
namespace HealthProbe {

// Where the tools and the preferences file are; tests point them at fakes.
struct Sources {
    std::string diskutil = "/usr/sbin/diskutil";
    std::string tmutil = "/usr/bin/tmutil";
    std::string preferences = "/Library/Preferences/com.apple.TimeMachine.plist";
};

HealthReport probe(const Sources& sources = {});

// The disk utility's "info -plist" answer: its "SMARTStatus".
HealthReport::Smart smartStatus(const std::string& data);
// The Time Machine utility's "destinationinfo -X" answer lists at least one destination.
bool hasDestinations(const std::string& data);
// The latest of the destinations' snapshot dates in the preferences file.
std::optional<Wrenbase::Date> latestSnapshotDate(const std::string& data);

} // namespace HealthProbe

} // namespace WrenbaseDirect
