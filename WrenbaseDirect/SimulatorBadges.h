#pragma once

#include "Wrenbase/Date.h"
#include "WrenbaseDirect/SimulatorDevice.h"
#include "WrenbaseDirect/SimulatorRuntime.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace WrenbaseDirect {

// The one short note that tells why a simulator device or runtime is in use or how recently it was used.
// Pure functions; the texts are localised.

// Whole days since `date` when it lies at most `window` days before `now`; a future date counts as 0 days.
std::optional<std::int64_t> daysSinceUse(Wrenbase::Date date, Wrenbase::Date now, std::int64_t window);

// "Used today" for 0 days or less, else "Used N days ago".
std::string lastUsedBadge(std::int64_t days);

// The platform word and the major.minor version of a runtime name such as "iOS 17.2.1"; absent for fewer
// than two words.
std::optional<std::pair<std::string, std::string>> runtimeNameParts(const std::string& name);

std::optional<std::string> deviceBadges(const SimulatorDevice& device, Wrenbase::Date now,
                                        std::int64_t window);

std::optional<std::string> runtimeBadges(const SimulatorRuntime& runtime,
                                         const std::vector<SimulatorDevice>& devices,
                                         const std::set<std::string>& sdkVersions, Wrenbase::Date now,
                                         std::int64_t window);

} // namespace WrenbaseDirect
