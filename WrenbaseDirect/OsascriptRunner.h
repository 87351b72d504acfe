#pragma once

#include "Platform/ToolPaths.h"
#include "WrenbaseDirect/ScriptRunning.h"

#include <string>

namespace WrenbaseDirect {

// Runs a script as "osascript -l LANGUAGE -e SCRIPT" with a time limit. The system's script tool has no
// counterpart here, so at its own path the run fails as a tool that cannot start; the Trash is emptied and
// measured by FreedesktopTrash instead. Tests run a fake executable as the script tool.
struct OsascriptRunner : ScriptRunning {
    double timeout = 60; // seconds; at least 1 s is given
    std::string executable = Platform::ToolPaths::scriptTool;

    OsascriptRunner() = default;
    explicit OsascriptRunner(double timeout) : timeout(timeout) {}

    // Exit status 0: the output (invalid UTF-8 replaced, trimmed of white space and line breaks). Otherwise
    // throws Wrenbase::TrashError: automationDenied when the error text holds "-1743", scriptFailed with the
    // trimmed error text, or with "osascript exited with %d" when there is none. A tool that cannot start
    // throws std::system_error.
    std::string run(const std::string& language, const std::string& script) const override;
};

} // namespace WrenbaseDirect
