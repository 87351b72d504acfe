#pragma once

#include "Platform/ToolPaths.h"
#include "Platform/UserDatabase.h"
#include "WrenbaseDirect/ScriptRunning.h"

#include <filesystem>
#include <string>

namespace WrenbaseDirect {

// Runs a script as "osascript -l LANGUAGE -e SCRIPT" with a time limit. The system's own script tool has no
// counterpart here: at its path a stand-in performs the Finder's Trash scripts on the Trash of `home`
// (Platform::FinderScripts) and refuses any other script as a tool that cannot start. Any other executable
// (a fake in tests) is run as the script tool.
struct OsascriptRunner : ScriptRunning {
    double timeout = 60; // seconds; at least 1 s is given
    std::string executable = Platform::ToolPaths::scriptTool;
    std::filesystem::path home = Platform::userHome(); // whose Trash the stand-in works on

    OsascriptRunner() = default;
    explicit OsascriptRunner(double timeout) : timeout(timeout) {}

    // Exit status 0: the output (invalid UTF-8 replaced, trimmed of white space and line breaks). Otherwise
    // throws Wrenbase::TrashError: automationDenied when the error text holds "-1743", scriptFailed with the
    // trimmed error text, or with "osascript exited with %d" when there is none. A tool that cannot start
    // throws std::system_error; a script the stand-in cannot perform, Platform::ScriptRunnerUnavailable.
    std::string run(const std::string& language, const std::string& script) const override;
};

} // namespace WrenbaseDirect
