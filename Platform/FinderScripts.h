#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// The script tool's stand-in. Linux has no Finder to script; the one job the product gives it, the Trash, is
// done here on the freedesktop.org Trash of a home. The two Finder scripts are recognised by their exact
// text; any other script cannot be run.
namespace Platform {

// The script tool is not available for this script. what() is a stable text.
class ScriptRunnerUnavailable : public std::runtime_error {
  public:
    ScriptRunnerUnavailable();
};

// How a performed script ended, shaped as the script tool reports it.
struct ScriptOutcome {
    int status = 0;     // 0 on success
    std::string output; // what the script printed
    std::string error;  // the failure's text

    bool operator==(const ScriptOutcome&) const = default;
};

namespace FinderScripts {

inline constexpr const char* emptyTrashLanguage = "AppleScript";
inline constexpr const char* emptyTrashScript = "tell application \"Finder\" to empty trash";
inline constexpr const char* trashSizeLanguage = "JavaScript";
inline constexpr const char* trashSizeScript =
    "Application(\"Finder\").trash.items().reduce((s, i) => s + (i.physicalSize() || 0), 0)";

// Performs one of the two Finder scripts on the Trash of `home` (Platform::trashFolder); throws
// ScriptRunnerUnavailable for any other language and script.
ScriptOutcome run(const std::string& language, const std::string& script, const std::filesystem::path& home);

// Empties every Trash of the user of `home` (allTrashFolders): the home Trash and the other volumes' ones.
// On success the output's first line is the emptied bytes; each Trash folder left alone adds a line saying
// why (refusedTrashFolders).
ScriptOutcome emptyTrash(const std::filesystem::path& home);
// Opens each Trash once (openTrash) and deletes every item of its "files" folder for good relative to that
// opened folder, never crossing a mount (deletePermanentlyAt), with its .trashinfo; a missing folder is
// already empty. An item that cannot be deleted stays (with its .trashinfo) and the others still go; a Trash
// that openTrash refuses is left alone; the outcome then fails with the first failure's text. On success the
// output is the allocated bytes of the files deleted.
ScriptOutcome emptyTrash(const std::vector<std::filesystem::path>& folders);

// The size of every Trash of the user of `home` (allTrashFolders).
ScriptOutcome trashSize(const std::filesystem::path& home);
// The allocated bytes of everything in the Trash "files" folders, a file with several hard links counted
// once, never leaving a folder's file system; printed as a decimal number. A folder that cannot be read
// fails the whole size.
ScriptOutcome trashSize(const std::vector<std::filesystem::path>& folders);

} // namespace FinderScripts

} // namespace Platform
