#pragma once

#include "Platform/TrashOutcome.h"

#include <filesystem>
#include <vector>

namespace Platform {

// Emptying and measuring the user's freedesktop.org Trash folders, the Linux form of what the Finder does
// for the Trash.
namespace TrashEmptying {

// Empties every Trash of the user of `home` (allTrashFolders with `volumes`): the home Trash and the other
// volumes' ones. Unless it failed, each Trash folder left alone (refusedTrashFolders) adds a text first.
TrashOutcome emptyTrash(const std::filesystem::path& home, const std::vector<std::filesystem::path>& volumes);
// Opens each Trash once (openTrash) and deletes every item of its "files" folder for good relative to that
// opened folder, never crossing a mount (deletePermanentlyAt), with its .trashinfo; a missing folder is
// already empty. An item that cannot be deleted whole (a folder in it cannot be read, an entry cannot be
// removed) is kept whole with its .trashinfo and named in leftAlone, and the others still go; a Trash that
// openTrash refuses or that cannot be read is left alone and named too. The bytes are the allocated bytes
// of the files deleted, and actedOn the folders opened. Deleting some items and keeping others succeeds; the
// outcome fails only when nothing was deleted and something was kept.
TrashOutcome emptyTrash(const std::vector<std::filesystem::path>& folders);

// What emptying every Trash of the user of `home` would delete (allTrashFolders with `volumes`), with the
// Trash folders left alone (refusedTrashFolders) and the items kept named in leftAlone.
TrashOutcome trashSize(const std::filesystem::path& home, const std::vector<std::filesystem::path>& volumes);
// The allocated bytes that emptying the Trash "files" folders would free, found by the same checks without
// deleting anything (previewDeletionAt): an item emptying keeps whole counts nothing and is named in
// leftAlone with why; a file of several links counts once all of them are in the Trash. Each Trash is opened
// as emptying opens it (openTrash): a Trash it refuses or that is missing counts nothing. Never fails.
TrashOutcome trashSize(const std::vector<std::filesystem::path>& folders);

} // namespace TrashEmptying

} // namespace Platform
