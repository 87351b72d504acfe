#pragma once

#include "Spacewren/Shell/SpacewrenApp.h"

#include <functional>

namespace Spacewren {

// The process entry: starts the application for the launch arguments and runs it until it quits. SIGTERM and
// SIGINT quit it cleanly.
//
// With SPACEWREN_SCREENSHOT set to a file path (scripts/screenshots uses it), the main window is written to
// that PNG once the first scan and any requested page have settled, and the application quits.
//
// `services` go to the application (empty members get the real ones); `started`, when set, is called with the
// application once its window is shown.
int runSpacewren(int argc, char** argv, StartupServices services = {},
                 const std::function<void(SpacewrenApp&)>& started = {});

} // namespace Spacewren
