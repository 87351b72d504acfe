#pragma once

namespace Spacewren {

// The process entry: starts the application for the launch arguments and runs it until it quits. SIGTERM and
// SIGINT quit it cleanly.
//
// With SPACEWREN_SCREENSHOT set to a file path (scripts/screenshots uses it), the main window is written to
// that PNG once the first scan and any requested page have settled, and the application quits.
int runSpacewren(int argc, char** argv);

} // namespace Spacewren
