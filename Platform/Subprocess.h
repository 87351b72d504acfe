#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace Platform {

// How a tool is run and stopped.
struct SubprocessOptions {
    // After this the tool is asked to terminate, and killed `terminateGrace` later.
    std::chrono::steady_clock::duration limit = std::chrono::seconds(1);
    std::chrono::steady_clock::duration terminateGrace = std::chrono::seconds(2);
    // How long the output may stay open after the tool ended (a descendant still holding it).
    std::chrono::steady_clock::duration collectGrace = std::chrono::seconds(5);
    // Standard error to a pipe of its own; else to the null device.
    bool captureError = false;
};

// How the tool ended and what it wrote.
struct SubprocessResult {
    bool launched = false;  // the tool started
    int launchError = 0;    // why it did not: the errno of the failing step
    bool timedOut = false;  // it outlived its limit and was stopped
    bool collected = false; // every captured stream reached its end within the collection grace
    int status = -1;        // exit code, or the number of the signal that ended it; -1 when not launched
    std::string output;     // standard output as far as it was read
    std::string error;      // standard error as far as it was read (captureError only)
};

// Runs `executable` (an absolute path, never looked up or handed to a shell) with `arguments`, standard input
// from the null device, in a process group of its own. Both captured streams are drained while it runs, and
// the child inherits no descriptor but its three standard ones. At the limit the whole group is sent SIGTERM,
// then SIGKILL after the grace. Returns once the tool has ended and its streams reached their end, or the
// collection grace ran out. Never throws for the tool's own failures.
SubprocessResult runSubprocess(const std::string& executable, const std::vector<std::string>& arguments,
                               const SubprocessOptions& options);

} // namespace Platform
