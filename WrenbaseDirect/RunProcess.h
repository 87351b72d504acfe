#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace WrenbaseDirect {

// How a tool run ended and what it printed.
struct ProcessOutput {
    // The exit code, or the number of the signal that ended the tool; -1 when it could not be started,
    // outlived its limit, or its output was not complete 5 s after it ended.
    std::int32_t status = -1;
    std::string output; // standard output in full; empty when none was collected

    bool operator==(const ProcessOutput&) const = default;
};

// The time a tool is given for a limit of `seconds`: at least 1 s, also for a value that is not a number.
std::chrono::steady_clock::duration processLimit(double seconds);

// Runs the tool at `executable` (an absolute path; Platform::ToolPaths tells where this system keeps it) with
// `arguments`, never through a shell. Standard input and standard error are the null device. `limit` is in
// seconds, at least 1 s; a tool that outlives it is terminated, and killed 2 s later. Blocks until the tool
// has ended and its output is collected (at most 5 s after it ended); never throws.
ProcessOutput runProcess(const std::string& executable, const std::vector<std::string>& arguments,
                         double limit);

// The lines of the tool's output whatever its status: decoded as UTF-8 (invalid sequences replaced), split at
// line feeds, trimmed of spaces and tabs, empty lines left out.
std::vector<std::string> runProcessLines(const std::string& executable,
                                         const std::vector<std::string>& arguments, double limit);

} // namespace WrenbaseDirect
