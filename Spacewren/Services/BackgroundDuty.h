#pragma once

#include "Spacewren/Services/AppSettings.h"

namespace Spacewren {

// Whether the application has work to do with its window closed: Autopilot, fill-rate alerts or emptying
// what it put in the Trash. Low-space alerts cannot be switched off, so they alone do not count: otherwise
// closing the window could never quit.
inline bool hasBackgroundDuty(const AppSettings& settings) {
    return settings.autopilotEnabled() || settings.fillRateAlertGB() > 0 || settings.trashKeepDays() > 0;
}

} // namespace Spacewren
