#pragma once

#include "Wrenbase/Date.h"
#include "WrenbaseDirect/DriveSmart.h"
#include "WrenbaseDirect/HealthReport.h"

#include <functional>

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
    // Where the disk utility cannot tell: the SMART values of the drive holding the startup volume, from
    // the system's disk service; none asked when empty.
    std::function<std::optional<DriveSmart>()> drive = {};
};

HealthReport probe(const Sources& sources = {});

// The disk utility's "info -plist" answer: its "SMARTStatus".
HealthReport::Smart smartStatus(const std::string& data);
// The status the disk service's SMART values give: an NVMe drive fails with any critical warning; an ATA
// drive is judged only when SMART is supported and enabled; anything else is unknown.
HealthReport::Smart driveSmartStatus(const DriveSmart& drive);
// The Time Machine utility's "destinationinfo -X" answer lists at least one destination.
bool hasDestinations(const std::string& data);
// The latest of the destinations' snapshot dates in the preferences file.
std::optional<Wrenbase::Date> latestSnapshotDate(const std::string& data);

} // namespace HealthProbe

} // namespace WrenbaseDirect
