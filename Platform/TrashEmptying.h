#pragma once

#include "Platform/TrashOutcome.h"

#include <filesystem>
#include <vector>

namespace Platform {

// Emptying and measuring the user's freedesktop.org Trash folders, the Linux form of what the Finder does
// for the Trash.
namespace TrashEmptying {

// Empties every Trash of the user of `home` (allTrashFolders with `volumes`): the home Trash and the other
// volumes' ones. On success, each Trash folder left alone adds a text saying why (refusedTrashFolders).
TrashOutcome emptyTrash(const std::filesystem::path& home, const std::vector<std::filesystem::path>& volumes);
// Opens each Trash once (openTrash) and deletes every item of its "files" folder for good relative to that
// opened folder, never crossing a mount (deletePermanentlyAt), with its .trashinfo; a missing folder is
// already empty. An item that cannot be deleted stays (with its .trashinfo) and the others still go; a Trash
// that openTrash refuses is left alone; the outcome then fails with the first failure's text. On success the
// bytes are the allocated bytes of the files deleted, and actedOn the folders opened and emptied.
TrashOutcome emptyTrash(const std::vector<std::filesystem::path>& folders);

// The size of every Trash of the user of `home` (allTrashFolders with `volumes`): what emptying deletes.
TrashOutcome trashSize(const std::filesystem::path& home, const std::vector<std::filesystem::path>& volumes);
// The allocated bytes of everything in the Trash "files" folders, a file with several hard links counted
// once, never leaving a folder's file system. Each Trash is opened as emptying opens it (openTrash) and
// walked from there: a Trash it refuses or that is missing counts nothing. A folder that cannot be read is
// left out and makes the size partial: it never fails.
TrashOutcome trashSize(const std::vector<std::filesystem::path>& folders);

} // namespace TrashEmptying

} // namespace Platform
