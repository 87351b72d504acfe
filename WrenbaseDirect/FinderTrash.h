#pragma once

#include "Wrenbase/Removal/FinderTrashing.h"
#include "WrenbaseDirect/ScriptRunning.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace WrenbaseDirect {

// Empties and measures the Trash through two fixed Finder scripts: the macOS form of the Trash provider.
// Linux has no Finder; there FreedesktopTrash does the same.
struct FinderTrash : Wrenbase::FinderTrashing {
    static constexpr const char* emptyTrashLanguage = "AppleScript";
    static constexpr const char* emptyTrashScript = "tell application \"Finder\" to empty trash";
    static constexpr const char* trashSizeLanguage = "JavaScript";
    static constexpr const char* trashSizeScript =
        "Application(\"Finder\").trash.items().reduce((s, i) => s + (i.physicalSize() || 0), 0)";

    std::shared_ptr<const ScriptRunning> runner;

    explicit FinderTrash(std::shared_ptr<const ScriptRunning> runner) : runner(std::move(runner)) {}

    // Runs the empty-Trash script; the runner's errors pass unchanged. A script that prints the bytes it
    // deleted on its first line tells them; each further line then says why a Trash folder was left alone.
    Emptied emptyTrash() override;
    // Runs the size script and reads its output as a whole number (a decimal number is rounded half away
    // from zero); throws TrashError::scriptFailed for any other output.
    std::int64_t trashSize() override;

    // The byte count `text` gives, as trashSize reads it; absent when it is no number in range.
    static std::optional<std::int64_t> parseSize(std::string_view text);
};

} // namespace WrenbaseDirect
