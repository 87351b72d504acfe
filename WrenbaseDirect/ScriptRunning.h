#pragma once

#include <string>

namespace WrenbaseDirect {

// Runs scripts through the system's script tool.
class ScriptRunning {
  public:
    virtual ~ScriptRunning() = default;

    // The script's output, trimmed. Throws Wrenbase::TrashError when the script fails, or the error that kept
    // the script tool from starting. Blocks for up to the runner's limit plus the stop sequence.
    virtual std::string run(const std::string& language, const std::string& script) const = 0;
};

} // namespace WrenbaseDirect
